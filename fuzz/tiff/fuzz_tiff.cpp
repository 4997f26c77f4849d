// Runs the TIFF optimiser (libtiff plus our own directory scan and page copy) on arbitrary bytes.
// Every input must end in a result record: no crash, hang or runaway memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "engine/fileopt/tiff/TIFFDirectoryScanner.h"
#include "engine/fileopt/tiff/TIFFOptimizer.h"
#include "platform/os/Files.h"

namespace {

class NullProgress : public qvng::IProgress {
public:
    void complete() override {}
    void addWork(int, bool) override {}
    bool advance(int, bool) override { return false; }
};

std::u16string scratchPath(const char* name) {
    return os::tempDirectory() + u"fuzz_tiff_" + os::fromNativePath(std::to_string(::getpid())) + u"_" +
           os::fromNativePath(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::u16string input = scratchPath("in.tif");
    static const std::u16string output = scratchPath("out.tif");
    std::FILE* f = os::openFile(input, "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    qvng::TIFFDirectoryScanner scanner(input);
    scanner.scan(0);
    if (size >= 4)
        scanner.scan(data[size - 1] | data[size - 2] << 8);

    NullProgress progress;
    qvng::TIFFOptimizer optimizer;
    optimizer.run(input.c_str(), output.c_str(), progress);
    return 0;
}
