// Runs the in-process pngquant (our PNG reading, chunk carrying, quantising and encoding) on any
// bytes, with or without metadata: every input must end in an exit code, never a crash, a hang or
// runaway memory. The first byte picks the options; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/fileopt/png/Pngquant.h"
#include "platform/os/Files.h"
#include "support/ScratchPath.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // Small pictures only: large ones are refused or slow by design, not by a fault.
    if (size >= 25) {
        const auto be32 = [&](std::size_t at) {
            return std::uint64_t{data[at]} << 24 | std::uint64_t{data[at + 1]} << 16 |
                   std::uint64_t{data[at + 2]} << 8 | data[at + 3];
        };
        if (be32(17) * be32(21) > 256 * 256)
            return 0;
    }
    static const std::u16string input = scratchPath("fuzz_pngquant", "_in.png");
    static const std::u16string output = scratchPath("fuzz_pngquant", "_out.png");
    std::FILE* f = os::openFile(input, "wb");
    if (!f)
        return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    const std::string in = os::nativePath(input);
    const std::string out = os::nativePath(output);
    const bool strip = (data[0] & 1) != 0;
    const char* const argv[] = {"pngquant", "--force", "--speed", (data[0] & 2) != 0 ? "11" : "10",
                                strip ? "--strip" : "--skip-if-larger", "-o", out.c_str(), "--", in.c_str()};
    qvng::PngquantOptions options;
    if (qvng::pngquant_parse_options(9, argv, &options) == qvng::kPngquantSuccess)
        qvng::pngquant_main(&options);
    return 0;
}
