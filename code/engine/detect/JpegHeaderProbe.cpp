#include "engine/detect/JpegHeaderProbe.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

#include "platform/os/Files.h"

namespace {

// Per-call error state: the library jumps back here instead of ending the process.
struct ProbeError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void onError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ProbeError*>(cinfo->err)->jump, 1); }
void onMessage(j_common_ptr, int) {}
void onOutput(j_common_ptr) {}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Kept apart from the caller so that no object with a destructor lives across setjmp.
bool readHeader(std::FILE* file) {
    jpeg_decompress_struct cinfo = {};
    ProbeError error;
    cinfo.err = jpeg_std_error(&error.base);
    error.base.error_exit = onError;
    error.base.emit_message = onMessage;
    error.base.output_message = onOutput;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    bool ok = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK;
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

} // namespace

bool hasJpegHeader(const std::u16string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(os::openFile(path, "rb"));
    if (!file) return false;
    return readHeader(file.get());
}
