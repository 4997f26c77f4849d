/*
 * Re-quantises one PNG in a straight line: refuse an existing output, decode to RGBA, reduce to a
 * palette, encode in memory, then write. The reader, quantiser and writer are locals of run(), and
 * each hands the next its result through accessors, so they have to stay alive until the bytes are
 * written. A step that does not succeed ends the run at once, its result turned into an exit code
 * and its message copied into the options. The output is opened last, so a failure before that
 * leaves an existing file untouched.
 */
#include "engine/fileopt/png/Pngquant.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>

#include "engine/fileopt/png/PalettePngWriter.h"
#include "engine/fileopt/png/PaletteQuantiser.h"
#include "engine/fileopt/png/RGBAPngReader.h"
#include "platform/os/Files.h"
#include "platform/os/Win32Error.h"
#include "utils/TextConversion.h"

namespace qvng {

namespace {

// The share of the run's progress that each step takes (measured on a 132-megapixel picture).
struct Stage {
    float from, to;
};
// Each stage starts where the one before it ends, so the reported progress does not jump back
// between steps.
constexpr Stage kReading{0, 10}, kQuantising{10, 85}, kEncoding{85, 100};

// A step's own 0-100 reported as its share of the run.
std::function<bool(float)> stageProgress(const PngquantOptions& options, Stage stage) {
    // An empty function stays empty when passed on: the quantiser then registers no callback with
    // libimagequant. The lambda holds options by reference, so it must not outlive the run.
    // Example: 20% of quantising is reported as 10 + 75 * 20 / 100 = 25.
    if (!options.progress)
        return {};
    return [&options, stage](float percent) {
        return options.progress(stage.from + (stage.to - stage.from) * percent / 100.0f);
    };
}

int readFailure(PngquantOptions& options, const RGBAPngReader& picture, RGBAPngReader::Result result) {
    options.failure = picture.failure();
    switch (result) {
    case RGBAPngReader::kCannotOpen:
        return kPngquantReadError;
    case RGBAPngReader::kTooLarge:
        return kPngquantTooLarge;
    case RGBAPngReader::kCancelled:
        return kPngquantCancelled;
    case RGBAPngReader::kOutOfMemory:
        return kPngquantOutOfMemory;
    case RGBAPngReader::kMetadataOverLimit:
        // The exit code is the same as for other decoding failures; only this flag tells the
        // caller that metadata was the cause.
        options.metadataOverLimit = true;
        return kPngquantDecodeError;
    default:
        return kPngquantDecodeError;
    }
}

int quantiseFailure(PngquantOptions& options, const PaletteQuantiser& quantiser,
                    PaletteQuantiser::Result result) {
    options.failure = quantiser.failure();
    switch (result) {
    case PaletteQuantiser::kCancelled:
        return kPngquantCancelled;
    case PaletteQuantiser::kQualityTooLow:
        return kPngquantQualityTooLow;
    case PaletteQuantiser::kOutOfMemory:
        return kPngquantOutOfMemory;
    default:
        return kPngquantDecodeError;
    }
}

// The documented rule of --skip-if-larger: the file must get smaller, and by more than the share
// of quality lost (a result of quality 90 must be under 90% of the input's size).
bool worthWriting(std::size_t outputSize, std::int64_t inputSize, int quality) {
    // The comparison is strict, so an equal size does not pass and a quality of 0 rejects every
    // result.
    return static_cast<double>(outputSize) < static_cast<double>(inputSize) * std::min(quality, 100) / 100.0;
}

int writeOutput(PngquantOptions& options, const std::string& bytes) {
    // "wb" empties an existing file, which is why the whole encoded picture is already in memory
    // by now.
    std::FILE* file = os::openFile(os::fromNativePath(options.outputPath), "wb");
    int err = errno;
    bool ok = file != nullptr;
    // errno is copied right after each step, since the next call may overwrite it. fclose flushes
    // what is still buffered, so a full disk may show only there; its error counts only when the
    // write itself went through, which keeps the first cause.
    if (ok) {
        ok = os::writeBytes(file, bytes.data(), bytes.size()) == bytes.size();
        err = errno;
        if (std::fclose(file) != 0 && ok) {
            ok = false;
            err = errno;
        }
    }
    if (!ok) {
        options.failure = "the output cannot be written: " + qvutils::toUTF8(os::errnoText(err));
        options.writeErrno = err;
        return kPngquantCantWrite;
    }
    return kPngquantSuccess;
}

int run(PngquantOptions& options) {
    // Checked before decoding, so a refusal costs no quantisation.
    if (!options.force && os::exists(os::fromNativePath(options.outputPath))) {
        options.failure = "the output file exists (not overwriting without --force)";
        return kPngquantNotOverwriting;
    }
    RGBAPngReader picture;
    if (const auto r = picture.read(options.inputPath, !options.strip, stageProgress(options, kReading));
        r != RGBAPngReader::kRead)
        return readFailure(options, picture, r);

    PaletteQuantiser quantiser;
    PaletteQuantiser::Settings settings;
    // Speed 11 is speed 10 without dithering and with light compression.
    settings.speed = std::min(options.speed, 10);
    settings.minQuality = options.minQuality;
    settings.maxQuality = options.maxQuality;
    settings.maxColours = options.maxColours;
    settings.dithering = options.speed >= 11 ? 0.0f : options.floyd;
    settings.gamma = picture.gamma();
    if (const auto r = quantiser.quantise(settings, picture.pixels(), picture.width(), picture.height(),
                                          stageProgress(options, kQuantising));
        r != PaletteQuantiser::kQuantised)
        return quantiseFailure(options, quantiser, r);
    // The indices live in the quantiser's own buffer, so encoding no longer needs the RGBA pixels.
    // Size, chunks and file size are still taken from picture below.
    picture.releasePixels();

    PalettePngWriter writer;
    // The palette is copied, but indices and chunks are plain pointers into quantiser and picture.
    const PalettePngWriter::Picture palettePicture{picture.width(), picture.height(), quantiser.indices(),
                                                   quantiser.palette(), &picture.chunks()};
    switch (writer.encode(palettePicture, options.speed >= 11, stageProgress(options, kEncoding))) {
    case PalettePngWriter::kWritten:
        break;
    case PalettePngWriter::kCancelled:
        return kPngquantCancelled;
    case PalettePngWriter::kFailed:
        options.failure = writer.failure();
        return kPngquantCantWrite;
    }
    // Needs the encoded size, so it follows encoding, and it precedes writeOutput so that a
    // rejected result does not touch the output.
    if (options.skipIfLarger && !worthWriting(writer.bytes().size(), picture.fileSize(), quantiser.quality()))
        return kPngquantNotSmaller;
    return writeOutput(options, writer.bytes());
}

} // namespace

int pngquant_main(PngquantOptions* options) {
    if (options == nullptr)
        return kPngquantMissingArgument;
    // Cleared first, so that options used for a second run do not carry over the message or flag
    // of the first.
    options->failure.clear();
    options->metadataOverLimit = false;
    try {
        return run(*options);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to come first to keep its own
        // exit code.
        options->failure = "out of memory";
        return kPngquantOutOfMemory;
    } catch (const std::exception& e) {
        options->failure = e.what();
        return kPngquantDecodeError;
    }
}

} // namespace qvng
