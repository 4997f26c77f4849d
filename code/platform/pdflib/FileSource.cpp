/*
 * Serves qpdf's reads of a PDF file from one 64 KB block, refilled from the descriptor when the
 * wanted byte lies outside it. read() copies from the block at position_ and asks load() for more
 * as it runs out, while seek(), rewind() and unreadCh() only move position_ and make no system
 * call. pread takes its own offset, so the descriptor's file position plays no part.
 * findAndSkipNextEOL() scans byte by byte through read(), which the block makes cheap.
 */
#include "platform/pdflib/FileSource_p.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include <qpdf/QPDFSystemError.hh>

#include "platform/os/Files.h"

namespace pdflib::detail {

namespace {

// Large enough that a page's objects come from one read, small enough to cost nothing.
constexpr std::size_t kBlockBytes = 64 * 1024;

} // namespace

FileSource::FileSource(std::u16string_view path)
    : fd_(os::openFileDescriptor(path, O_RDONLY)), name_(os::nativePath(path)), block_(kBlockBytes) {
    if (fd_ < 0)
        throw QPDFSystemError("open", errno);
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        // close() may overwrite errno, so it is saved first. The descriptor is closed by hand
        // because a throwing constructor never reaches the destructor.
        const int err = errno;
        ::close(fd_);
        throw QPDFSystemError("stat", err);
    }
    size_ = info.st_size;
}

FileSource::~FileSource() {
    ::close(fd_);
}

bool FileSource::load(qpdf_offset_t offset) {
    if (offset >= blockStart_ && offset < blockStart_ + static_cast<qpdf_offset_t>(blockLength_))
        return true;
    blockStart_ = offset;
    // Emptied before reading, so that a failed pread cannot leave old bytes passing for those at
    // the new offset.
    blockLength_ = 0;
    while (blockLength_ < block_.size()) {
        const ssize_t got = ::pread(fd_, block_.data() + blockLength_, block_.size() - blockLength_,
                                    static_cast<off_t>(offset) + static_cast<off_t>(blockLength_));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw QPDFSystemError("read", errno);
        if (got == 0)
            break;
        blockLength_ += static_cast<std::size_t>(got);
    }
    return blockLength_ > 0;
}

size_t FileSource::read(char* buffer, size_t length) {
    last_offset = position_;
    size_t done = 0;
    while (done < length && load(position_)) {
        const auto within = static_cast<std::size_t>(position_ - blockStart_);
        const std::size_t count = std::min(length - done, blockLength_ - within);
        std::memcpy(buffer + done, block_.data() + within, count);
        done += count;
        position_ += static_cast<qpdf_offset_t>(count);
    }
    // As qpdf's own source: a read at the end leaves the position, and the last offset, there.
    if (done == 0 && length > 0) {
        position_ = size_;
        last_offset = position_;
    }
    return done;
}

void FileSource::seek(qpdf_offset_t offset, int whence) {
    const qpdf_offset_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position_ : size_;
    // With a size of 1000, SEEK_END accepts -1000 (position 0) and refuses -1001. Positions past
    // the end are accepted; the next read there returns 0 and moves back to size_.
    if (offset < -base || (offset > 0 && base > std::numeric_limits<qpdf_offset_t>::max() - offset))
        throw QPDFSystemError("seek", EINVAL);
    position_ = base + offset;
}

void FileSource::unreadCh(char) {
    // qpdf gives back only the byte it has just read.
    if (position_ > 0)
        --position_;
}

// Returns the offset of the first end-of-line byte and leaves the position after the whole run: in
// "a\r\n\nb" from 0 it returns 1 and stops at 4. Without one it returns the file's end.
qpdf_offset_t FileSource::findAndSkipNextEOL() {
    char ch = 0;
    while (read(&ch, 1) == 1) {
        if (ch != '\r' && ch != '\n')
            continue;
        const qpdf_offset_t eol = position_ - 1;
        while (read(&ch, 1) == 1) {
            if (ch != '\r' && ch != '\n') {
                unreadCh(ch);
                break;
            }
        }
        return eol;
    }
    return position_;
}

} // namespace pdflib::detail
