// Beginnings of files that the shared MIME database knows by their content.
#pragma once

#include <string>

namespace shelltest {

inline const std::string kJpegBytes("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00", 15);
inline const std::string kZipBytes("PK\x03\x04\x14\x00\x00\x00\x00\x00", 10);

} // namespace shelltest
