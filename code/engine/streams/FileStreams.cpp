/*
 * Reads and writes files through C library handles and turns failed calls into engine exceptions.
 * The input stream keeps its path so that open() can start again from the first byte after
 * close(). The temporary-file output stream registers with its TempFile on construction and
 * unregisters on destruction; in between, the TempFile may call reopen(), which replaces the inner
 * stream while callers keep the same outer object.
 */
#include "engine/streams/FileStreams.h"

#include <cerrno>

#include "engine/errors/Exception.h"
#include "engine/streams/TempFile.h"
#include "platform/os/Files.h"

namespace {

[[noreturn]] void throwErrno(int err) { throw IOException(new ErrnoErrorDetail(err)); }

} // namespace

FileInputStream::FileInputStream(std::u16string path) : path_(std::move(path)) { open(); }

FileInputStream::~FileInputStream() { close(); }

void FileInputStream::close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

// Closing first means a repeated open() leaks no handle and starts again at offset 0.
void FileInputStream::open() {
    close();
    file_ = os::openFile(path_, "rb");
    if (!file_) {
        // Saved before the detail objects are built, since their allocations may change errno.
        const int err = errno;
        throw FileNotFoundException(new DualErrorDetail(new ErrnoErrorDetail(err), new StringErrorDetail(path_)));
    }
}

std::uint32_t FileInputStream::read(void* buffer, std::uint32_t count) {
    if (!file_)
        throwErrno(EBADF);
    const std::size_t got = std::fread(buffer, 1, count, file_);
    // A read error is not the end of the data: report it instead of a short read.
    if (got < count && std::ferror(file_))
        throwErrno(errno ? errno : EIO);
    return static_cast<std::uint32_t>(got);
}

int FileInputStream::read() {
    if (!file_)
        throwErrno(EBADF);
    const int byte = std::fgetc(file_);
    if (byte == EOF) {
        if (std::ferror(file_))
            throwErrno(errno ? errno : EIO);
        return -1;
    }
    // fgetc yields 0 to 255 for data, so a 0xFF byte comes back as 255 and cannot be mistaken for
    // the -1 of the end.
    return byte;
}

void FileInputStream::seek(std::int32_t offset, int origin) {
    if (!file_ || std::fseek(file_, offset, origin) != 0)
        throw IOException(new StringErrorDetail(u"Error setting the seek pointer"));
}

std::uint32_t FileInputStream::tell() {
    if (!file_)
        throwErrno(EBADF);
    const long position = std::ftell(file_);
    if (position < 0)
        throwErrno(errno);
    return static_cast<std::uint32_t>(position);
}

FileOutputStream::FileOutputStream(const std::u16string& path, bool append) {
    file_ = os::openFile(path, append ? "ab" : "wb");
    if (!file_) {
        const int err = errno;
        throw FileCreateException(new ErrnoErrorDetail(err));
    }
}

FileOutputStream::~FileOutputStream() {
    if (file_)
        std::fclose(file_);
}

void FileOutputStream::close() {
    // Only flushes: the file stays open for more writes. Buffered bytes that cannot reach the disk
    // (a full disk) are a failure of this call.
    if (std::fflush(file_) != 0)
        throwErrno(errno ? errno : EIO);
}

void FileOutputStream::write(std::uint8_t byte) { write(&byte, 1); }

void FileOutputStream::write(const void* buffer, std::uint32_t count) {
    if (count == 0)
        return;
    // Cleared so that a stale code from an earlier call is not reported; if the write comes up
    // short without setting errno, EIO stands in.
    errno = 0;
    if (os::writeBytes(file_, buffer, count) != count)
        throwErrno(errno ? errno : EIO);
}

TempFileInputStream::TempFileInputStream(TempFile& file) : stream_(file.getPath()) {}

TempFileOutputStream::TempFileOutputStream(TempFile& file)
    : file_(file), path_(file.getPath()), stream_(std::make_unique<FileOutputStream>(path_, false)) {
    file_.registerOutputStream(this);
}

// Unregistering comes before the members are destroyed, so getSize() cannot reach a stream whose
// file is closing. The TempFile must outlive this object, which holds it by reference.
TempFileOutputStream::~TempFileOutputStream() { file_.unregisterOutputStream(this); }

void TempFileOutputStream::close() { stream_->close(); }

void TempFileOutputStream::write(std::uint8_t byte) { stream_->write(byte); }

void TempFileOutputStream::write(const void* buffer, std::uint32_t count) { stream_->write(buffer, count); }

void TempFileOutputStream::reopen() {
    // Flush first so a failure leaves the old stream usable, then swap in the appending one.
    stream_->close();
    // Append mode keeps the bytes already written, where "wb" would empty the file. The old handle
    // is closed by the assignment below, once the new one is open.
    auto appending = std::make_unique<FileOutputStream>(path_, true);
    stream_ = std::move(appending);
}

void copyWholeFile(const std::u16string& from, const std::u16string& to) {
    const os::Win32Error error = os::copyFile(from, to, false);
    if (error == os::ERROR_SUCCESS_)
        return;
    auto* detail = new DualErrorDetail(new HRESULTErrorDetail(os::hresultFromWin32(error), u""), new StringErrorDetail(from));
    if (error == os::ERROR_FILE_NOT_FOUND || error == os::ERROR_PATH_NOT_FOUND)
        throw FileNotFoundException(detail);
    throw IOException(detail);
}
