#include "engine/fileopt/tiff/TIFFOptimizer.h"

#include <exception>

#include "engine/fileopt/tiff/TIFFRewriter.h"

namespace qvng {

namespace {

FileOptimizerResult resultOf(TIFFRewriter::Result r) {
    using R = FileOptimizerResult;
    switch (r) {
    case TIFFRewriter::kRewritten: return R::make(R::kOptimized);
    case TIFFRewriter::kNotSmaller: return R::make(R::kNotSmaller);
    case TIFFRewriter::kReadTags: return R::make(R::kFailed, u"QVTIFF_ERROR_READTAGS");
    case TIFFRewriter::kExifCount: return R::make(R::kFailed, u"QVTIFF_ERROR_EXIFIFD_COUNT");
    case TIFFRewriter::kExifProcessing: return R::make(R::kFailed, u"QVTIFF_ERROR_PROCESSING_EXIFIFD");
    case TIFFRewriter::kWriteDirectory: return R::make(R::kFailed, u"QVTIFF_ERROR_TIFFWRITEDIRECTORY");
    case TIFFRewriter::kCopyDirectory: return R::make(R::kFailed, u"QVTIFF_ERROR_COPYIFDTAGS");
    case TIFFRewriter::kCompressedImage: return R::make(R::kTIFFAlreadyCompressed, u"QVTIFF_ERROR_COMPRESSED_IMAGE_FOUND");
    case TIFFRewriter::kUnsupportedTags: return R::make(R::kTIFFUnsupportedTags, u"QVTIFF_ERROR_UNSUPPORTED_TAGS_FOUND");
    case TIFFRewriter::kFileSize: return R::make(R::kFailed, u"QVTIFF_ERROR_OBTAINING_FILESIZE");
    default: return R::make(R::kFailed);
    }
}

} // namespace

FileOptimizerResult TIFFOptimizer::run(const char16_t* inputPath, const char16_t* outputPath, IProgress& progress) {
    progress.addWork(100, false);
    FileOptimizerResult failure;
    if (!checkPaths(inputPath, outputPath, failure)) return failure;

    FileOptimizerResult result;
    try {
        TIFFRewriter rewriter(inputPath, outputPath, progress);
        result = resultOf(rewriter.rewrite());
    } catch (const std::exception&) {
        // Only the standard library throws in there: a buffer the machine cannot give.
        result = FileOptimizerResult::make(FileOptimizerResult::kFailed, u"QVTIFF_ERROR_COPYIFDTAGS");
    }
    progress.complete();
    return result;
}

} // namespace qvng
