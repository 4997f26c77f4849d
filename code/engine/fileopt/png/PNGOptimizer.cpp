#include "engine/fileopt/png/PNGOptimizer.h"

#include "engine/fileopt/png/Pngquant.h"
#include "platform/os/Files.h"

namespace qvng {

namespace {

// pngquant's answer when --skip-if-larger kept the input.
constexpr int kPngquantNotSmaller = 98;

} // namespace

FileOptimizerResult PNGOptimizer::run(const char16_t* inputPath, const char16_t* outputPath, IProgress& progress) {
    qvutils::AnsiPath input;
    qvutils::AnsiPath output;
    FileOptimizerResult failure;
    if (!toAnsiPaths(inputPath, outputPath, input, output, failure)) return failure;

    // The ANSI conversion above is the gate a path must pass; the program itself is handed the
    // file system's own (UTF-8) spelling of the same names. "--" keeps an input named "-x" a file.
    const std::vector<std::string> argv = {"pngquant.exe", "--force", "--speed", "1", "--skip-if-larger",
                                           "--output", os::nativePath(output.getWide()), "--",
                                           os::nativePath(input.getWide())};
    const int exitCode = runPngquant(argv);
    progress.complete();

    if (exitCode == 0)
        return FileOptimizerResult::make(FileOptimizerResult::kOptimized);
    if (exitCode == kPngquantNotSmaller)
        return FileOptimizerResult::make(FileOptimizerResult::kNotSmaller);
    return FileOptimizerResult::make(FileOptimizerResult::kFailed, u"pngquant returned unexpected exit code");
}

} // namespace qvng
