// A file name of the fuzz target's own in the temporary folder, per process, so parallel fuzzing
// jobs never share their input or output files.
#pragma once

#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/os/Files.h"

inline std::u16string scratchPath(std::string_view target, std::string_view suffix) {
    return os::tempDirectory() +
           os::fromNativePath(std::string(target) + "_" + std::to_string(::getpid()) + std::string(suffix));
}
