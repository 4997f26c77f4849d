/*
 * Decides whether one attachment should be optimised. Size, selected types and the wish to
 * optimise again are settled first by decideBeforeTag; the file itself is opened only when that
 * gives no answer. Then the check for its type looks for an optimisation tag, and an error while
 * reading counts as no tag, so the file is optimised.
 */
#include "TRMMenuAddin/skip/ShouldOptimizeFileImpl.h"

#include <exception>

#include "engine/images/FastImage.h"
#include "engine/images/RasterImage.h"
#include "engine/skip/ShouldOptimizeFileExImpl.h"
#include "engine/streams/FileStreams.h"
#include "engine/tags/OfficeFileTag.h"
#include "qvpdf/qvpdftag/qvpdftag.h"
#include "settings/object/IOptimizeSubSettings.h"

namespace {

// The stored size still describes the file when the two differ by at most this.
constexpr std::uint64_t kSizeTolerance = 512;

// The type is detected from the path again, so a file passed as JPEG that is none counts as
// untagged before any picture is read.
bool jpegIsTagged(const std::u16string& path) {
    try {
        if (DetectFileType(path).getFileType() != DetectFileType::JPEG)
            return false;
        FileInputStream stream(path);
        RasterImage picture(stream, FastImage::kSourceJPEG, false);
        return picture.getMetadata().isTagged();
    } catch (...) {
        return false;
    }
}

// Needs both the version and the recorded size. With 300000 recorded, a file of 300512 bytes still
// counts as tagged, while one of 300513 has changed too much since.
bool officeFileIsTagged(const std::u16string& path) {
    try {
        const auto tag = createFileTag(path);
        IFileTag::VersionInfo version;
        IFileTag::LastOptimizedSize recorded;
        if (!tag->getVersionInfo(version) || !tag->getLastOptimizedSize(recorded))
            return false;
        // In unsigned arithmetic the difference of any two 64-bit sizes is exact.
        const auto size = static_cast<std::uint64_t>(getFileSize(path));
        const auto stored = static_cast<std::uint64_t>(recorded.size);
        // The smaller value is taken from the larger, as an unsigned result below zero would wrap
        // to a huge number.
        return (size >= stored ? size - stored : stored - size) <= kSizeTolerance;
    } catch (...) {
        return false;
    }
}

} // namespace

ShouldOptimizeFileImpl::ShouldOptimizeFileImpl(PDFTagCheck pdfIsTagged)
    : pdfIsTagged_(pdfIsTagged ? std::move(pdfIsTagged)
                               : [](const std::u16string& path) { return QVPDFTagIsAlreadyOptimized(path.c_str()); }) {}

int ShouldOptimizeFileImpl::shouldOptimize(DetectFileType::Type type, const std::u16string& path, std::int64_t fileSize,
                                           const IOptimizeSubSettings& selection, const IPDFTagSettings*,
                                           const IOfficeTagSettings*) {
    // PNG and TIFF attachments are never selected here.
    if (const auto early = decideBeforeTag(type, fileSize, selection,
                                           type != DetectFileType::PNG && type != DetectFileType::TIFF))
        return *early;
    switch (type) {
    case DetectFileType::Zip:
        return Optimize;  // a zip archive is never taken as optimised
    case DetectFileType::JPEG:
        return jpegIsTagged(path) ? AlreadyOptimized : Optimize;
    case DetectFileType::PDF: {
        bool tagged = false;
        // A check that throws leaves tagged false.
        try {
            tagged = pdfIsTagged_ && pdfIsTagged_(path);
        } catch (...) {
        }
        return tagged ? AlreadyOptimized : Optimize;
    }
    default:
        return officeFileIsTagged(path) ? AlreadyOptimized : Optimize;
    }
}
