/*
 * Turns the outcome of system calls into Win32 codes, with errno carrying the reason from the
 * failing call to the translation. lastError therefore has to run before another call can
 * overwrite errno. Injected faults set errno too, so callers see them as they would a real
 * failure.
 */
#include "platform/os/Files_p.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/FaultInjection.h"

namespace os::detail {

Win32Error lastError(const std::string& path) {
    // Saved first, since the stat below may change errno.
    const int err = errno;
    bool folderMissing = false;
    if (err == ENOENT) {
        const auto slash = path.find_last_of('/');
        // For "/a/b" the folder "/a" is checked; "b" and "/b" skip the check.
        if (slash != std::string::npos && slash > 0) {
            struct stat st;
            folderMissing = ::stat(path.substr(0, slash).c_str(), &st) != 0;
        }
    }
    return win32FromErrno(err, folderMissing);
}

Win32Error writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // Asked on every pass, so a fault can also strike after a partial write.
        if (int err = takeFault(FaultPoint::Write)) {
            errno = err;
            return win32FromErrno(err);
        }
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return win32FromErrno(errno);
        }
        // A write may take fewer bytes than asked: 4 of 10 leaves 6, starting at offset 4.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return ERROR_SUCCESS_;
}

Win32Error writeAllAndSync(int fd, const char* data, std::size_t size) {
    if (Win32Error e = writeAll(fd, data, size))
        return e;
    return ::fsync(fd) == 0 ? ERROR_SUCCESS_ : win32FromErrno(errno);
}

std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int openRegularFile(const std::string& path, int flags, mode_t mode) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat st;
    // Checks the open descriptor, not the path, which could be renamed meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        ::close(fd);
        // Set after close, which may change errno.
        errno = err;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

Win32Error failWith(FaultPoint point) {
    if (int err = takeFault(point)) {
        errno = err;
        return win32FromErrno(err);
    }
    return ERROR_SUCCESS_;
}

std::int64_t toNs(const struct timespec& ts) {
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

} // namespace os::detail
