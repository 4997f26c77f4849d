// What the file operations of the layer share with each other and with its trash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include <sys/types.h>

#include "platform/os/FaultInjection.h"
#include "platform/os/Win32Error.h"

namespace os::detail {

// The Win32 code of errno after a call on the path (a missing folder tells ENOENT apart).
Win32Error lastError(const std::string& path);
// Writes everything (through the Write fault point), then syncs.
Win32Error writeAll(int fd, const char* data, std::size_t size);
Win32Error writeAllAndSync(int fd, const char* data, std::size_t size);
// The folder of a native path ("." without one, "/" for a file at the root).
std::string parentOf(const std::string& path);
// The injected failure of the fault point (errno set), or ERROR_SUCCESS_.
Win32Error failWith(FaultPoint point);
std::int64_t toNs(const struct timespec& ts);

// What a file put at the target gets: the bits and group of the file it replaces; for a new file
// those of the file it stands for, when there is one, else 0666 less the umask.
struct Permissions {
    mode_t mode = 0;
    std::optional<gid_t> group;
};
Permissions permissionsFor(const std::string& target, const std::string& source);
// The group only where the user may give it; the bits after it (a new group clears set-id bits).
bool applyPermissions(const std::string& path, const Permissions& permissions);

} // namespace os::detail
