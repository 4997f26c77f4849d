// What the file operations of the layer share with each other and with its trash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/os/AccessNarrowing.h"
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
// open(2) of a user's file that is sure to be a regular file: opened without waiting (a FIFO would
// wait for a writer for good), then looked at; anything else is closed again and fails with
// EISDIR for a folder, ENXIO otherwise. The descriptor is close-on-exec and blocking.
int openRegularFile(const std::string& path, int flags, mode_t mode = 0);
// The injected failure of the fault point (errno set), or ERROR_SUCCESS_.
Win32Error failWith(FaultPoint point);
std::int64_t toNs(const struct timespec& ts);

// 0666 less the umask: the mode of a file written anew.
mode_t newFileMode();
Win32Error setNewFileMode(const std::string& written);
// Gives a file the layer wrote (a private temporary of the user's) what the source carries, as
// `cp --preserve=all` does: its extended attributes (what the system forbids passed over), owner
// and group where the system allows (root; a group the user is in), its ACL and its mode with the
// special bits. Nothing it gives is wider than the source, and who had access keeps it where the
// file system takes ACLs: without the owner the set-user-ID bit goes and the old owner gets a
// named entry with the owner's rights; without the group the set-group-ID bit goes, the old group
// gets a named entry with its rights, and the new group and "others" get no more than the old
// group and others both had. Where the ACL cannot be set, the mode alone gives what the ACL's
// named entries do not, and narrowed says who lost access. A source that cannot be looked at
// gives 0600.
Win32Error carryMetadata(const std::string& source, const std::string& written, AccessNarrowing& narrowed);
// Gives an archive the layer wrote the mode every file it holds grants (what only an ACL's named
// entries grant counts as not granted), within the mode of the file it replaces or else 0666 less
// the umask; a file held whose group is not the archive's grants group and others only what its
// group and its others both had.
Win32Error setArchiveMode(const std::string& written, const std::string& target,
                          const std::vector<std::string>& heldFiles);

} // namespace os::detail
