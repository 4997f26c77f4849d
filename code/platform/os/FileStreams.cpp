/*
 * Opens files as C streams or descriptors and reads, writes, seeks, sizes and syncs them. Opening
 * turns the path into its native form and goes through detail::openRegularFile; the stream version
 * then wraps the descriptor with fdopen. Calls shaped like stdio report errors through errno, the
 * others return a Win32Error. Some first ask takeFault or failWith for an injected error.
 */
#include "platform/os/Files.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "platform/os/FaultInjection.h"
#include "platform/os/Files_p.h"

namespace os {

using detail::failWith;

namespace {

// The open(2) flags of an fopen mode ("rb", "wb", "a+", "wbx", ...).
int openFlags(std::string_view mode) {
    // "wbx" gives O_WRONLY | O_CREAT | O_TRUNC | O_EXCL and "a+" gives O_RDWR | O_CREAT |
    // O_APPEND. The mode must not be empty, which openFile checks first.
    int flags = mode.find('+') != std::string_view::npos ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    if (mode[0] == 'w')
        flags |= O_CREAT | O_TRUNC;
    else if (mode[0] == 'a')
        flags |= O_CREAT | O_APPEND;
    if (mode.find('x') != std::string_view::npos)
        flags |= O_EXCL;
    return flags;
}

} // namespace

std::FILE* openFile(std::u16string_view path, const char* mode) {
    if (failWith(FaultPoint::OpenFile))
        return nullptr;
    const std::string native = nativePath(path);
    if (native.empty()) {
        // An empty path counts as missing; one that has no native form is an encoding error.
        errno = path.empty() ? ENOENT : EILSEQ;
        return nullptr;
    }
    const std::string_view fopenMode(mode);
    if (fopenMode.empty() || fopenMode.find_first_of("rwa") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    const int fd = detail::openRegularFile(native, openFlags(fopenMode), 0666);
    if (fd < 0)
        return nullptr;
    // x was already applied as O_EXCL, so the stream mode leaves it out: "wbx" becomes "wb".
    std::string streamMode;
    for (const char c : fopenMode)
        if (c != 'x' && c != 'e')
            streamMode += c;
    std::FILE* file = ::fdopen(fd, streamMode.c_str());
    if (!file) {
        // close may change errno, so the fdopen error is kept across it.
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return file;
}

int openFileDescriptor(std::u16string_view path, int flags, unsigned mode) {
    const std::string native = nativePath(path);
    if (native.empty()) {
        errno = path.empty() ? ENOENT : EILSEQ;
        return -1;
    }
    return detail::openRegularFile(native, flags, static_cast<mode_t>(mode));
}

std::size_t writeBytes(std::FILE* file, const void* data, std::size_t count) {
    if (int err = takeFault(FaultPoint::Write)) {
        errno = err;
        return 0;
    }
    return std::fwrite(data, 1, count, file);
}

int seekFile(std::FILE* file, std::int64_t offset, int whence) {
    if (int err = takeFault(FaultPoint::Seek)) {
        errno = err;
        return -1;
    }
    return ::fseeko(file, static_cast<off_t>(offset), whence);
}

Win32Error truncateAndSync(std::FILE* file, std::int64_t size) {
    // Buffered bytes go out first; flushed after the cut, they could make the file longer again.
    if (std::fflush(file) != 0 || ::ftruncate(::fileno(file), static_cast<off_t>(size)) != 0 ||
        ::fsync(::fileno(file)) != 0)
        return win32FromErrno(errno);
    return ERROR_SUCCESS_;
}

Win32Error reserveSpace(std::FILE* file, std::int64_t size) {
    if (int err = takeFault(FaultPoint::Write))
        return win32FromErrno(err);
    if (size <= 0)
        return ERROR_SUCCESS_;
    // A file system that cannot reserve (and where glibc cannot either) is written as it is.
    if (const int err = ::posix_fallocate(::fileno(file), 0, static_cast<off_t>(size)); err != 0 && err != EOPNOTSUPP)
        return win32FromErrno(err);
    return ERROR_SUCCESS_;
}

Win32Error readWholeFile(std::u16string_view path, std::string& bytes, std::int64_t maxBytes) {
    bytes.clear();
    std::FILE* f = openFile(path, "rb");
    if (!f)
        return win32FromErrno(errno);
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // Checked before appending, so bytes never grows past maxBytes; on this error it still
        // holds the earlier pieces.
        if (static_cast<std::int64_t>(bytes.size() + n) > maxBytes) {
            std::fclose(f);
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        bytes.append(buffer, n);
    }
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    return bad ? ERROR_INVALID_DATA : ERROR_SUCCESS_;
}

} // namespace os
