// The system's mounts as /proc/self/mountinfo lists them, and the folders that show the kernel's
// and the devices' state rather than anyone's files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace os {

struct Mount {
    std::u16string point; // where it is mounted, octal escapes ("\040") undone
    std::string type;     // the file-system type ("ext4", "proc", ...)
};

// The text of /proc/self/mountinfo, read now (empty when it cannot be read).
std::string readMountInfo();
// The mounts of the text of /proc/self/mountinfo, in its order; lines it cannot read are passed over.
std::vector<Mount> parseMountInfo(std::string_view mountInfo);

// proc, sysfs, devtmpfs, devpts, cgroup and the other kernel file systems without files of a user.
bool isPseudoFileSystem(std::string_view type);

// /proc, /sys and /dev (virtual whatever a container mounts there) and every mount point of a
// pseudo file system of the mountinfo text.
std::vector<std::u16string> pseudoFileSystemFolders(std::string_view mountInfo);

} // namespace os
