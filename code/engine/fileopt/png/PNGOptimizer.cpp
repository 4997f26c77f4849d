#include "engine/fileopt/png/PNGOptimizer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/fileopt/png/Pngquant.h"
#include "engine/images/FastImage.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace qvng {

namespace {

// pngquant's answer when --skip-if-larger kept the input.
constexpr int kPngquantNotSmaller = 98;

const char16_t kUnexpectedExitCode[] = u"pngquant returned unexpected exit code";

std::u16string decimal(std::uint64_t value) { return os::utf8ToUtf16Lenient(std::to_string(value)); }

// Width times height from the PNG header; 0 when the file does not begin like a PNG (pngquant
// then says what is wrong with it).
std::uint64_t pixelCount(const char16_t* path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(os::openFile(path, "rb"), &std::fclose);
    unsigned char header[24];
    if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header ||
        std::memcmp(header, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return 0;
    auto be32 = [](const unsigned char* p) {
        return std::uint64_t{p[0]} << 24 | std::uint64_t{p[1]} << 16 | std::uint64_t{p[2]} << 8 | p[3];
    };
    return be32(header + 16) * be32(header + 20);
}

// The last line pngquant wrote, without its "error: " and the blanks around it.
std::string lastLine(const std::string& text) {
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos)
        return {};
    const std::size_t newline = text.find_last_of('\n', end);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    std::string line = text.substr(start, end + 1 - start);
    line.erase(0, line.find_first_not_of(" \t"));
    if (line.rfind("error: ", 0) == 0)
        line.erase(0, 7);
    return line.substr(0, 300);
}

// pngquant's own complaint, then its exit code.
std::u16string reasonOf(const PngquantRun& run) {
    if (!run.started)
        return u"pngquant could not be started";
    if (run.exitCode < 0)
        return u"pngquant was stopped by signal " + decimal(static_cast<std::uint64_t>(run.signal));
    const std::u16string code = u"exit code " + decimal(static_cast<std::uint64_t>(run.exitCode));
    const std::string line = lastLine(run.output);
    return line.empty() ? code : os::utf8ToUtf16Lenient(line) + u" (" + code + u")";
}

} // namespace

FileOptimizerResult PNGOptimizer::run(const char16_t* inputPath, const char16_t* outputPath, IProgress& progress) {
    FileOptimizerResult failure;
    if (!checkPaths(inputPath, outputPath, failure)) return failure;

    // pngquant holds the whole picture several times over: pictures past the size that pictures
    // inside documents may have are not handed to it.
    if (const std::uint64_t pixels = pixelCount(inputPath); pixels > static_cast<std::uint64_t>(FastImage::kMaxPixels)) {
        progress.complete();
        return FileOptimizerResult::failed(u"PNG file too large",
                       u"the picture has " + decimal(pixels) + u" pixels, more than " +
                           decimal(static_cast<std::uint64_t>(FastImage::kMaxPixels)),
                       inputPath);
    }

    // "--" keeps an input named "-x" a file.
    const std::vector<std::string> argv = {"pngquant.exe", "--force", "--speed", "1", "--skip-if-larger",
                                           "--output", os::nativePath(outputPath), "--", os::nativePath(inputPath)};
    const PngquantRun result = runPngquant(argv);
    progress.complete();

    if (result.exitCode == 0)
        return FileOptimizerResult::make(FileOptimizerResult::kOptimized);
    if (result.exitCode == kPngquantNotSmaller)
        return FileOptimizerResult::make(FileOptimizerResult::kNotSmaller);
    return FileOptimizerResult::failed(kUnexpectedExitCode, reasonOf(result), inputPath);
}

} // namespace qvng
