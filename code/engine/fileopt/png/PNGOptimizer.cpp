/*
 * Runs pngquant on one PNG file and translates its exit code into a FileOptimizerResult. Path
 * conversion comes first, then argument parsing, and only options that parsed are run. The options
 * object also brings back details of a failure, which decide between the special result codes and
 * a general failure message.
 */
#include "engine/fileopt/png/PNGOptimizer.h"

#include <string>

#include "engine/fileopt/png/Pngquant.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace qvng {

namespace {

const char16_t kUnexpectedExitCode[] = u"pngquant returned unexpected exit code";

// The file's share of the progress bar, in per cent of the run.
constexpr int kWorkUnits = 100;

} // namespace

FileOptimizerResult PNGOptimizer::run(const char16_t* inputPath, const char16_t* outputPath,
                                      IProgress& progress) {
    qvutils::AnsiPath input;
    qvutils::AnsiPath output;
    FileOptimizerResult failure;
    if (!toAnsiPaths(inputPath, outputPath, input, output, failure))
        return failure;

    // "--" keeps an input named "-x" a file.
    const char* const argv[] = {"pngquant.exe", "--force",      "--speed", "1",           "--skip-if-larger",
                                "--output",     output.c_str(), "--",      input.c_str(), nullptr};
    PngquantOptions options;
    // 9 counts the entries before the closing null, as argc does.
    int code = pngquant_parse_options(9, argv, &options);
    if (code == kPngquantSuccess) {
        progress.addWork(kWorkUnits, false);
        int reported = 0;
        options.progress = [&](float percent) {
            // pngquant reports a running total, while advance takes increments: 12.7 after 10
            // reported units adds 2. A total that falls back adds 0, so the bar never retreats.
            const int now = static_cast<int>(percent);
            const int units = now > reported ? now - reported : 0;
            reported += units;
            return !progress.advance(units, false);
        };
        code = pngquant_main(&options);
    }
    // Reached after a parse failure too, when no work was added.
    progress.complete();

    switch (code) {
    case kPngquantSuccess:
        return FileOptimizerResult::make(FileOptimizerResult::kOptimized);
    case kPngquantNotSmaller:
        return FileOptimizerResult::make(FileOptimizerResult::kNotSmaller);
    case kPngquantCancelled:
        return FileOptimizerResult::make(FileOptimizerResult::kCancelled);
    case kPngquantDecodeError:
        // Other decode errors leave the switch for the general message at the end.
        if (options.metadataOverLimit)
            return FileOptimizerResult::make(FileOptimizerResult::kMetadataOverLimit);
        break;
    case kPngquantTooLarge:
        return FileOptimizerResult::failed(u"PNG file too large", os::utf8ToUtf16Lenient(options.failure),
                                           inputPath);
    case kPngquantCantWrite:
        // isDiskFull expects a Win32 code or HRESULT, so the errno is translated first; other
        // write errors fall through to the general failure.
        if (os::isDiskFull(os::win32FromErrno(options.writeErrno)))
            return FileOptimizerResult::make(FileOptimizerResult::kDiskFull);
        [[fallthrough]];
    default:
        break;
    }
    // pngquant's reason, then its exit code.
    return FileOptimizerResult::failed(
        kUnexpectedExitCode, os::utf8ToUtf16Lenient(options.failure + " (exit code " + std::to_string(code) + ")"),
        inputPath);
}

} // namespace qvng
