/*
 * Reads the kernel's mount table and picks out the folders that belong to kernel file systems.
 * readMountInfo supplies the text, parseMountInfo turns it into mounts, and
 * pseudoFileSystemFolders keeps those whose type isPseudoFileSystem knows. The parsing takes the
 * text as an argument and touches no system state. A failed read gives empty text, which still
 * yields the three fixed folders.
 */
#include "platform/os/Mounts.h"

#include <algorithm>
#include <cstdint>

#include "platform/os/Files.h"

namespace os {

namespace {

constexpr std::int64_t kMaxMountInfoBytes = 16 << 20;

// A field of mountinfo with its octal escapes ("\040" for a blank) undone.
std::string unescapeField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            // A first digit of at most 3 keeps the value within one byte ("\377" is 255). "\040"
            // gives 0 * 64 + 4 * 8 + 0 = 32, a blank; anything else is copied unchanged.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The line's fields up to the next blank, taken one by one from the front.
std::string_view nextField(std::string_view& line) {
    // Without a blank the whole rest is the field and the line becomes empty; further calls then
    // return empty fields, so short lines need no checks.
    const auto blank = line.find(' ');
    const std::string_view field = line.substr(0, blank);
    line = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    return field;
}

} // namespace

std::vector<Mount> parseMountInfo(std::string_view mountInfo) {
    std::vector<Mount> mounts;
    while (!mountInfo.empty()) {
        const auto end = mountInfo.find('\n');
        std::string_view line = mountInfo.substr(0, end);
        mountInfo = end == std::string_view::npos ? std::string_view() : mountInfo.substr(end + 1);
        // id, parent, device, root, mount point, options, optional fields up to "-", then the type.
        for (int field = 0; field < 4; ++field)
            nextField(line);
        Mount mount;
        mount.point = fromNativePath(unescapeField(nextField(line)));
        // The number of optional fields varies and may be zero, so the type is found by the "-"
        // before it. This loop also consumes the mount options. The test for an empty line ends it
        // when there is no "-".
        while (!line.empty() && nextField(line) != "-") {
        }
        mount.type = std::string(nextField(line));
        if (!mount.point.empty() && mount.point[0] == u'/')
            mounts.push_back(std::move(mount));
    }
    return mounts;
}

bool isPseudoFileSystem(std::string_view type) {
    static constexpr std::string_view kPseudo[] = {
        "autofs",    "binfmt_misc", "bpf",     "cgroup", "cgroup2",  "configfs", "debugfs",   "devpts",
        "devtmpfs",  "efivarfs",    "fusectl", "hugetlbfs", "mqueue", "nsfs",     "proc",      "pstore",
        "rpc_pipefs", "securityfs", "selinuxfs", "sysfs", "tracefs"};
    return std::find(std::begin(kPseudo), std::end(kPseudo), type) != std::end(kPseudo);
}

std::vector<std::u16string> pseudoFileSystemFolders(std::string_view mountInfo) {
    std::vector<std::u16string> folders{u"/proc", u"/sys", u"/dev"};
    for (Mount& mount : parseMountInfo(mountInfo))
        if (isPseudoFileSystem(mount.type) &&
            std::find(folders.begin(), folders.end(), mount.point) == folders.end())
            folders.push_back(std::move(mount.point));
    return folders;
}

std::string readMountInfo() {
    std::string mounts;
    // Text from a failed read is dropped, so callers do not parse a partial table.
    if (readWholeFile(u"/proc/self/mountinfo", mounts, kMaxMountInfoBytes) != ERROR_SUCCESS_)
        mounts.clear();
    return mounts;
}

} // namespace os
