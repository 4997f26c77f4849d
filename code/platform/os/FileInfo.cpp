/*
 * Answers questions about a path and sets its times through POSIX calls. Each function converts
 * the path with nativePath and treats an empty result as a failure. fileInfo and setFileTimes
 * return an error code, the yes-or-no functions turn a failure into false, and realPath gives back
 * its argument unchanged.
 */
#include "platform/os/Files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/Files_p.h"

namespace os {

using detail::failWith;
using detail::lastError;
using detail::toNs;

Win32Error fileInfo(std::u16string_view path, FileInfo& info) {
    if (Win32Error e = failWith(FaultPoint::Stat))
        return e;
    const std::string native = nativePath(path);
    struct stat st;
    if (native.empty() || ::stat(native.c_str(), &st) != 0)
        return native.empty() ? ERROR_FILE_NOT_FOUND : lastError(native);
    info.size = st.st_size;
    info.isDirectory = S_ISDIR(st.st_mode);
    info.isRegularFile = S_ISREG(st.st_mode);
    info.isReadOnly = (st.st_mode & S_IWUSR) == 0;
    info.modifiedNs = toNs(st.st_mtim);
    info.accessedNs = toNs(st.st_atim);
    return ERROR_SUCCESS_;
}

bool exists(std::u16string_view path) {
    const std::string native = nativePath(path);
    struct stat st;
    return !native.empty() && ::stat(native.c_str(), &st) == 0;
}

bool isDirectory(std::u16string_view path) {
    const std::string native = nativePath(path);
    struct stat st;
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isSymbolicLink(std::u16string_view path) {
    const std::string native = nativePath(path);
    struct stat st;
    // lstat looks at the link itself, where stat would follow it. A link whose target is gone
    // therefore counts here, though exists says false for it.
    return !native.empty() && ::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Device and inode together identify a file, so two hard links, or a link and its target, count as
// the same.
bool isSameFile(std::u16string_view a, std::u16string_view b) {
    const std::string x = nativePath(a), y = nativePath(b);
    struct stat sx, sy;
    return !x.empty() && !y.empty() && ::stat(x.c_str(), &sx) == 0 && ::stat(y.c_str(), &sy) == 0 &&
           sx.st_dev == sy.st_dev && sx.st_ino == sy.st_ino;
}

std::u16string realPath(std::u16string_view path) {
    const std::string native = nativePath(path);
    char resolved[PATH_MAX];
    if (native.empty() || !::realpath(native.c_str(), resolved))
        return std::u16string(path);
    return fromNativePath(resolved);
}

bool isWritableByUser(std::u16string_view path) {
    if (failWith(FaultPoint::Stat))
        return false;
    const std::string native = nativePath(path);
    struct stat st;
    if (native.empty() || ::stat(native.c_str(), &st) != 0)
        return false;
    const uid_t user = ::geteuid();
    // access() lets root write whatever the mode says, so the owner's write bit is tested first: a
    // file of mode 0444 is not writable even for root.
    if ((user == st.st_uid || user == 0) && (st.st_mode & S_IWUSR) == 0)
        return false;
    return ::access(native.c_str(), W_OK) == 0;
}

Win32Error setFileTimes(std::u16string_view path, std::int64_t modifiedNs, std::int64_t accessedNs) {
    const std::string native = nativePath(path);
    struct timespec times[2];
    // utimensat takes the access time first, the reverse of the parameters. 1500000000 ns becomes
    // 1 s and 500000000 ns.
    times[0].tv_sec = accessedNs / 1000000000LL;
    times[0].tv_nsec = accessedNs % 1000000000LL;
    times[1].tv_sec = modifiedNs / 1000000000LL;
    times[1].tv_nsec = modifiedNs % 1000000000LL;
    if (native.empty() || ::utimensat(AT_FDCWD, native.c_str(), times, 0) != 0)
        return native.empty() ? ERROR_FILE_NOT_FOUND : lastError(native);
    return ERROR_SUCCESS_;
}

} // namespace os
