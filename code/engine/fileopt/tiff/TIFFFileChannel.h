// The file under one libtiff handle. libtiff reads and writes it through this channel's functions,
// over the os layer, so that the errno of a system call that really failed is kept apart from
// libtiff's own error messages, which come with whatever errno was left from before.
#pragma once

#include <cstdio>
#include <string>

struct tiff;
struct TIFFOpenOptions;

namespace qvng {

struct TIFFFileChannel {
    // Opens the file (for a "w" mode created or emptied, and readable too) and a libtiff handle on
    // it with the options; closing the handle closes the file. Null on failure. The errno of the
    // first open, read, write or seek that fails goes to *systemErrno unless it holds one already.
    tiff* open(const std::u16string& path, const std::string& name, const char* mode, TIFFOpenOptions* options,
               int* systemErrnoSlot);

    std::FILE* file = nullptr;
    int* systemErrno = nullptr;
    bool lastWasWrite = false;
};

} // namespace qvng
