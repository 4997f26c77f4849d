/*
 * Makes temporary directories and files, reserving each name by creating it, and deletes old
 * leftovers. createTempDirectory builds on tempDirectory, while getTempFileName takes its folder
 * from the caller. isTempFileName recognises the names getTempFileName gives, and
 * removeStaleTempFiles relies on it to choose what to unlink, so both must change together when
 * the name format changes.
 */
#include "platform/os/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/os/Files_p.h"

namespace os {

using detail::failWith;
using detail::lastError;
using detail::toNs;

// An unset or empty TMPDIR means /tmp. The result ends in a slash, as createTempDirectory appends
// its prefix directly.
std::u16string tempDirectory() {
    const char* dir = std::getenv("TMPDIR");
    std::u16string result = (dir && *dir) ? fromNativePath(dir) : u"/tmp";
    if (result.empty() || result.back() != u'/')
        result += u'/';
    return result;
}

Win32Error createTempDirectory(std::u16string_view prefix, std::u16string& path) {
    if (Win32Error e = failWith(FaultPoint::CreateDirectory))
        return e;
    // mkdtemp overwrites the six X's in this buffer, so the final path is read back from it
    // afterwards.
    std::string pattern = nativePath(tempDirectory() + std::u16string(prefix) + u"XXXXXX");
    if (pattern.empty())
        return ERROR_INVALID_NAME;
    if (!::mkdtemp(pattern.data()))
        return win32FromErrno(errno);
    path = fromNativePath(pattern);
    return ERROR_SUCCESS_;
}

Win32Error getTempFileName(std::u16string_view folder, std::u16string_view prefix, std::u16string& path) {
    if (Win32Error e = failWith(FaultPoint::CreateTempFile))
        return e;
    std::u16string base(folder);
    if (base.empty())
        return ERROR_PATH_NOT_FOUND;
    if (base.back() != u'/')
        base += u'/';
    base += prefix.substr(0, 3);
    static thread_local std::mt19937 rng{std::random_device{}()};
    // Like the system call: up to four hex digits, starting at a random point and counting on.
    unsigned start = (rng() & 0xFFFFu) | 1u;
    for (unsigned k = 0; k < 0x10000u; ++k) {
        // The mask wraps the count: 0xFFFF is followed by 0, which is skipped, then 1. Each of the
        // 65535 other numbers is tried once.
        unsigned number = (start + k) & 0xFFFFu;
        if (number == 0)
            continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", number);
        std::u16string candidate = base + fromNativePath(hex) + u".tmp";
        const std::string native = nativePath(candidate);
        if (native.empty())
            return ERROR_INVALID_NAME;
        // O_EXCL fails when the name exists, so finding a free name and taking it are one step.
        // The empty file stays behind to hold the name.
        int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            path = candidate;
            return ERROR_SUCCESS_;
        }
        if (errno != EEXIST)
            return lastError(native);
    }
    return ERROR_FILE_EXISTS;
}

bool isTempFileName(std::u16string_view name, std::u16string_view prefix) {
    if (prefix.size() != 3 || !name.starts_with(prefix) || !name.ends_with(u".tmp"))
        return false;
    // Three prefix units and the four of ".tmp" come off: "abc1F.tmp" has nine, leaving "1F".
    const std::u16string_view number = name.substr(3, name.size() - 7);
    if (number.empty() || number.size() > 4)
        return false;
    for (const char16_t c : number)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

void removeStaleTempFiles(std::u16string_view folder, std::u16string_view prefix, std::int64_t maxAgeNs) {
    std::vector<std::u16string> names;
    if (listDirectory(folder, names) != ERROR_SUCCESS_)
        return;
    std::u16string base(folder);
    if (!base.empty() && base.back() != u'/')
        base += u'/';
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    for (const auto& name : names) {
        // The match ignores an added ".zip", but the unlink uses the full name: "abc1F.tmp.zip" is
        // tested as "abc1F.tmp".
        const std::u16string_view plain =
            name.ends_with(u".zip") ? std::u16string_view(name).substr(0, name.size() - 4) : std::u16string_view(name);
        if (!isTempFileName(plain, prefix))
            continue;
        const std::string path = nativePath(base + name);
        struct stat st;
        // lstat describes a link itself, so links fail the regular-file test and stay, as do files
        // of other users.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            toNs(now) - toNs(st.st_mtim) > maxAgeNs)
            ::unlink(path.c_str());
    }
}

} // namespace os
