// A uniquely named file in the temporary folder ("trm<hex>.tmp"), deleted when the last holder of
// its shared_ptr lets go, or by a signal that ends the process (os::LiveTemporary). It knows the
// output streams writing into it so that getSize can report the true size while they are still
// open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/LiveTemporary.h"

class TempFileOutputStream;

class TempFile {
public:
    // create false: no file, empty path. zipExtension: the name gets ".zip" appended.
    // Throws TempFileCreationException.
    explicit TempFile(bool create = true, bool zipExtension = false);
    virtual ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    std::u16string getPath() const { return path_; }
    // Flushes every registered output stream first. Throws FileNotFoundException.
    std::int64_t getSize();

    void registerOutputStream(TempFileOutputStream* stream);
    void unregisterOutputStream(TempFileOutputStream* stream);

private:
    std::u16string path_;
    os::LiveTemporary live_;
    std::vector<TempFileOutputStream*> openStreams_;
};

using TempFilePtr = std::shared_ptr<TempFile>;

// The temporary folder with its trailing "/"; empty when there is none.
std::u16string getTempDirectory();
