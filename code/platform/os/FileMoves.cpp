/*
 * Deletes files and moves them by a Linux rename, with or without replacing the target. Each call
 * first asks failWith for an injected error, then turns its UTF-16 paths into native ones, then
 * makes the system call and maps errno to a Win32Error. Moves stay within one file system; nothing
 * here copies data.
 */
#include "platform/os/Files.h"

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "platform/os/Files_p.h"

namespace os {

using detail::failWith;
using detail::lastError;

Win32Error deleteFile(std::u16string_view path) {
    if (Win32Error e = failWith(FaultPoint::Delete))
        return e;
    const std::string native = nativePath(path);
    if (native.empty() || ::unlink(native.c_str()) != 0)
        return native.empty() ? ERROR_FILE_NOT_FOUND : lastError(native);
    return ERROR_SUCCESS_;
}

Win32Error moveFileNoReplace(std::u16string_view from, std::u16string_view to) {
    if (Win32Error e = failWith(FaultPoint::Rename))
        return e;
    const std::string a = nativePath(from), b = nativePath(to);
    if (a.empty() || b.empty())
        return ERROR_INVALID_NAME;
    // The kernel tests for the target and renames in one step, so a file created at the same
    // moment cannot be overwritten.
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            return ERROR_ALREADY_EXISTS;
        if (errno == EINVAL || errno == ENOSYS) {
            // File systems without RENAME_NOREPLACE: link + unlink never replaces either.
            if (::link(a.c_str(), b.c_str()) != 0)
                return errno == EEXIST ? ERROR_ALREADY_EXISTS : lastError(b);
            ::unlink(a.c_str());
            return ERROR_SUCCESS_;
        }
        return lastError(a);
    }
    return ERROR_SUCCESS_;
}

Win32Error moveFileReplace(std::u16string_view from, std::u16string_view to) {
    if (Win32Error e = failWith(FaultPoint::Rename))
        return e;
    const std::string a = nativePath(from), b = nativePath(to);
    if (a.empty() || b.empty())
        return ERROR_INVALID_NAME;
    // rename replaces the target atomically: other processes see the old file or the new one.
    if (::rename(a.c_str(), b.c_str()) != 0)
        return lastError(a);
    return ERROR_SUCCESS_;
}

} // namespace os
