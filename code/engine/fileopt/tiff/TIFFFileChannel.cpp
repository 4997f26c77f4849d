#include "engine/fileopt/tiff/TIFFFileChannel.h"

#include <cerrno>
#include <cstdint>

#include <sys/stat.h>

#include <tiffio.h>

#include "platform/os/Files.h"

namespace qvng {

namespace {

TIFFFileChannel& channelOf(thandle_t handle) { return *static_cast<TIFFFileChannel*>(handle); }

void noteSystemFailure(TIFFFileChannel& c) {
    if (*c.systemErrno == 0)
        *c.systemErrno = errno;
}

tmsize_t readFile(thandle_t handle, void* buffer, tmsize_t size) {
    TIFFFileChannel& c = channelOf(handle);
    // A stream turns from writing to reading only through a flush...
    if (c.lastWasWrite && std::fflush(c.file) != 0) {
        noteSystemFailure(c);
        return -1;
    }
    c.lastWasWrite = false;
    const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(size), c.file);
    if (n < static_cast<std::size_t>(size) && std::ferror(c.file)) {
        noteSystemFailure(c);
        std::clearerr(c.file);
    }
    return static_cast<tmsize_t>(n);
}

tmsize_t writeFile(thandle_t handle, void* buffer, tmsize_t size) {
    TIFFFileChannel& c = channelOf(handle);
    // ...and from reading to writing only through a seek.
    if (!c.lastWasWrite && os::seekFile(c.file, 0, SEEK_CUR) != 0) {
        noteSystemFailure(c);
        return -1;
    }
    c.lastWasWrite = true;
    const std::size_t n = os::writeBytes(c.file, buffer, static_cast<std::size_t>(size));
    if (n < static_cast<std::size_t>(size))
        noteSystemFailure(c);
    return static_cast<tmsize_t>(n);
}

toff_t seekFile(thandle_t handle, toff_t offset, int whence) {
    TIFFFileChannel& c = channelOf(handle);
    // An offset no file can reach is the file's fault, not the system's.
    if (offset > static_cast<toff_t>(INT64_MAX))
        return static_cast<toff_t>(-1);
    if (os::seekFile(c.file, static_cast<std::int64_t>(offset), whence) != 0) {
        noteSystemFailure(c);
        return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(::ftello(c.file));
}

int closeFile(thandle_t handle) {
    TIFFFileChannel& c = channelOf(handle);
    const int result = std::fclose(c.file);
    c.file = nullptr;
    return result;
}

toff_t fileSize(thandle_t handle) {
    struct stat info {};
    return ::fstat(::fileno(channelOf(handle).file), &info) == 0 ? static_cast<toff_t>(info.st_size) : 0;
}

int noMapping(thandle_t, void**, toff_t*) { return 0; }
void noUnmapping(thandle_t, void*, toff_t) {}

} // namespace

TIFF* TIFFFileChannel::open(const std::u16string& path, const std::string& name, const char* mode,
                            TIFFOpenOptions* options, int* systemErrnoSlot) {
    systemErrno = systemErrnoSlot;
    lastWasWrite = false;
    const bool writing = mode[0] == 'w';
    file = os::openFile(path, writing ? "w+b" : "rb");
    if (!file) {
        noteSystemFailure(*this);
        return nullptr;
    }
    // Unbuffered, a write that fails fails in the call that libtiff sees.
    if (writing)
        std::setvbuf(file, nullptr, _IONBF, 0);
    TIFF* handle = TIFFClientOpenExt(name.c_str(), mode, this, readFile, writeFile, seekFile, closeFile, fileSize,
                                     noMapping, noUnmapping, options);
    // A handle that was not made leaves the file to be closed here.
    if (!handle && file) {
        std::fclose(file);
        file = nullptr;
    }
    return handle;
}

} // namespace qvng
