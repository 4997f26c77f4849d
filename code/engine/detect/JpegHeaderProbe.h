// Whether the file begins with a complete, valid JPEG header as the JPEG library reads it. Never
// fails and never prints.
#pragma once

#include <string>

bool hasJpegHeader(const std::u16string& path);
