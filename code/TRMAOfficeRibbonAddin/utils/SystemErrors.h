// The system's texts for failures, and the error the add-in's file helpers throw.
#pragma once

#include <string>

#include "platform/os/Win32Error.h"

// The system's message for a Win32 error code, without its trailing line end; empty for a code
// the system has no text for.
std::u16string systemErrorText(os::Win32Error code);

// Throws std::system_error with the code and "<what> <path>".
[[noreturn]] void throwFileError(os::Win32Error code, const char* what, const std::u16string& path);
