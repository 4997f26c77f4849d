// What the file operations of the layer share with its trash.
#pragma once

#include <cstddef>
#include <string>

#include "platform/os/Win32Error.h"

namespace os::detail {

// The Win32 code of errno after a call on the path (a missing folder tells ENOENT apart).
Win32Error lastError(const std::string& path);
// Writes everything (through the Write fault point), then syncs.
Win32Error writeAll(int fd, const char* data, std::size_t size);
Win32Error writeAllAndSync(int fd, const char* data, std::size_t size);
// The folder of a native path ("." without one, "/" for a file at the root).
std::string parentOf(const std::string& path);

} // namespace os::detail
