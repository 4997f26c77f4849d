// pngquant's options record and its command-line parser, in the program's own terms: the same
// options, defaults and exit codes, run in the calling process (Pngquant.h).
#pragma once

#include <functional>
#include <string>

namespace qvng {

// pngquant's exit codes.
enum PngquantExitCode : int {
    kPngquantSuccess = 0,
    kPngquantMissingArgument = 1,
    kPngquantReadError = 2, // the input cannot be opened or read
    kPngquantInvalidArgument = 4,
    kPngquantNotOverwriting = 15, // the output exists and --force was not given
    kPngquantCantWrite = 16,
    kPngquantOutOfMemory = 17,
    kPngquantDecodeError = 25,   // not a PNG, or a damaged one
    kPngquantTooLarge = 26,      // more pixels than pictures may have (FastImage::kMaxPixels)
    kPngquantCancelled = 97,     // the progress callback asked to stop; nothing was written
    kPngquantNotSmaller = 98,    // --skip-if-larger: the result would not be worth it; nothing was written
    kPngquantQualityTooLow = 99, // below the minimum of --quality; nothing was written
};

struct PngquantOptions {
    // From the arguments. Paths are the file system's (UTF-8) names.
    std::string inputPath;
    std::string outputPath; // without --output: the input's name ending "-fs8.png" or "-or8.png"
    bool force = false;
    bool skipIfLarger = false;
    bool strip = false; // keep no metadata chunks, only those that say how colours show
    int speed = 4;      // 1 (slowest, best) to 11 (fastest, no dithering, light compression)
    int minQuality = 0; // --quality min-max, 0 to 100
    int maxQuality = 100;
    int maxColours = 256; // the optional colour count before the file
    float floyd = 1.0f;   // dithering level: 0 (--nofs) to 1 (full, the default)

    // Set by the caller. Called with how far the run has got (0 to 100) from the calling thread;
    // answering false stops the run with kPngquantCancelled.
    std::function<bool(float percent)> progress;

    // Set by pngquant_main: why it failed, in English, for the caller's message.
    std::string failure;
    // Set by pngquant_main when the output could not be written: the system's errno.
    int writeErrno = 0;
    // Set by pngquant_main when it ends with kPngquantDecodeError because the input carries more
    // metadata than one picture may (MetadataBudget): the picture is sound, only left as it is.
    bool metadataOverLimit = false;
};

// Parses the argument vector (argv[0] is the program's name) into options, which should be a
// default-constructed record: kPngquantSuccess, or kPngquantMissingArgument /
// kPngquantInvalidArgument with options->failure saying which argument. Accepted: -f/--force,
// --skip-if-larger, -o/--output FILE, -Q/--quality [MIN-]MAX, -s/--speed N, --nofs (--ordered),
// --floyd[=N], --strip, a colour count (2-256), "--" ending the options, and exactly one input file.
// Options with a value take it as the next argument or after "=".
int pngquant_parse_options(int argc, const char* const argv[], PngquantOptions* options);

} // namespace qvng
