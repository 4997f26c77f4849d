/*
 * Runs one TIFF rewrite and translates how it ended into the result code and texts the workflow
 * expects. run() converts the two paths, lets a TIFFRewriter do the work, and passes its answer
 * and failure reason to resultOf(), which looks the answer up in outcomeOf(). A failure caused by
 * a full disk and an exception from the standard library become results here too, so the rewriter
 * needs to know nothing of FileOptimizerResult.
 */
#include "engine/fileopt/tiff/TIFFOptimizer.h"

#include <exception>

#include "engine/fileopt/tiff/TIFFRewriter.h"

namespace qvng {

namespace {

using R = FileOptimizerResult;

// The result's text and, for failures, what it means when libtiff gave no reason.
struct Outcome {
    std::int32_t code;
    const char16_t* text;
    const char16_t* meaning;
};

// Answers that are not failures leave the meaning empty, since resultOf() reads it for kFailed
// alone. An answer without a case here is reported as an unexpected failure.
Outcome outcomeOf(TIFFRewriter::Result r) {
    switch (r) {
    case TIFFRewriter::kRewritten: return {R::kOptimized, u"", u""};
    case TIFFRewriter::kNotSmaller: return {R::kNotSmaller, u"", u""};
    case TIFFRewriter::kCancelled: return {R::kCancelled, u"", u""};
    case TIFFRewriter::kCannotOpenInput: return {R::kFailed, u"The TIFF file cannot be opened", u"not a readable TIFF file"};
    case TIFFRewriter::kCannotCreateOutput: return {R::kFailed, u"The optimised copy cannot be written", u"the temporary file cannot be created"};
    case TIFFRewriter::kReadTags: return {R::kFailed, u"QVTIFF_ERROR_READTAGS", u"the file's directories cannot be read"};
    case TIFFRewriter::kExifCount: return {R::kFailed, u"QVTIFF_ERROR_EXIFIFD_COUNT", u"the EXIF pointer does not lead to exactly one directory"};
    case TIFFRewriter::kExifProcessing: return {R::kFailed, u"QVTIFF_ERROR_PROCESSING_EXIFIFD", u"the EXIF directory cannot be copied"};
    case TIFFRewriter::kWriteDirectory: return {R::kFailed, u"QVTIFF_ERROR_TIFFWRITEDIRECTORY", u"a page cannot be written"};
    case TIFFRewriter::kCopyDirectory: return {R::kFailed, u"QVTIFF_ERROR_COPYIFDTAGS", u"a page's layout is not supported or its image data cannot be copied"};
    case TIFFRewriter::kCompressedImage: return {R::kTIFFAlreadyCompressed, u"QVTIFF_ERROR_COMPRESSED_IMAGE_FOUND", u""};
    case TIFFRewriter::kUnsupportedTags: return {R::kTIFFUnsupportedTags, u"QVTIFF_ERROR_UNSUPPORTED_TAGS_FOUND", u""};
    case TIFFRewriter::kFileSize: return {R::kFailed, u"QVTIFF_ERROR_OBTAINING_FILESIZE", u"a file's size cannot be read"};
    default: return {R::kFailed, u"The TIFF file cannot be optimised", u"unexpected failure"};
    }
}

// Failures name their reason and the file; the other answers keep their bare texts, for which the
// workflow shows a message of its own.
FileOptimizerResult resultOf(TIFFRewriter::Result r, const std::u16string& reason, const char16_t* inputPath) {
    const Outcome o = outcomeOf(r);
    if (o.code != R::kFailed)
        return R::make(o.code, o.text);
    // The rewriter's own reason wins over the table's meaning, which serves only when neither the
    // system, the rewriter nor libtiff said anything.
    return R::failed(o.text, reason.empty() ? o.meaning : reason, inputPath);
}

} // namespace

FileOptimizerResult TIFFOptimizer::run(const char16_t* inputPath, const char16_t* outputPath, IProgress& progress) {
    // The rewriter shares these 100 units out among the pages: three pages advance by 33, 33 and
    // 34.
    progress.addWork(100, false);
    qvutils::AnsiPath input;
    qvutils::AnsiPath output;
    FileOptimizerResult failure;
    if (!toAnsiPaths(inputPath, outputPath, input, output, failure)) return failure;

    FileOptimizerResult result;
    try {
        // The rewriter lives inside the try block, so its destructor has closed both TIFF handles
        // before the progress is completed, also when an exception ends the run.
        TIFFRewriter rewriter(input.getWide(), output.getWide(), progress);
        const TIFFRewriter::Result r = rewriter.rewrite();
        result = resultOf(r, rewriter.failureReason(), inputPath);
        if (result.code == R::kFailed && rewriter.failedForSpace())
            result = R::make(R::kDiskFull);
    } catch (const std::exception&) {
        // Only the standard library throws in there: a buffer the machine cannot give.
        result = R::failed(u"QVTIFF_ERROR_COPYIFDTAGS", u"out of memory", inputPath);
    }
    progress.complete();
    return result;
}

} // namespace qvng
