#include "engine/fileopt/png/PNGOptimizer.h"

#include "engine/fileopt/png/Pngquant.h"
#include "platform/os/Files.h"

namespace qvng {

namespace {

// pngquant's answer when --skip-if-larger kept the input.
constexpr int kPngquantNotSmaller = 98;

} // namespace

FileOptimizerResult PNGOptimizer::run(const char16_t* inputPath, const char16_t* outputPath, IProgress& progress) {
    FileOptimizerResult failure;
    if (!checkPaths(inputPath, outputPath, failure)) return failure;

    // "--" keeps an input named "-x" a file.
    const std::vector<std::string> argv = {"pngquant.exe", "--force", "--speed", "1", "--skip-if-larger",
                                           "--output", os::nativePath(outputPath), "--", os::nativePath(inputPath)};
    const int exitCode = runPngquant(argv);
    progress.complete();

    if (exitCode == 0)
        return FileOptimizerResult::make(FileOptimizerResult::kOptimized);
    if (exitCode == kPngquantNotSmaller)
        return FileOptimizerResult::make(FileOptimizerResult::kNotSmaller);
    return FileOptimizerResult::make(FileOptimizerResult::kFailed, u"pngquant returned unexpected exit code");
}

} // namespace qvng
