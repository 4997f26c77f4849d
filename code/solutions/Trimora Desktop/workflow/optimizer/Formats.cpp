#include "workflow/optimizer/Formats.h"

#include <algorithm>
#include <mutex>

#include "engine/detect/DetectFileType.h"
#include "engine/doc/WordDocument.h"
#include "engine/docx/DOCX.h"
#include "engine/fileopt/png/PNGOptimizer.h"
#include "engine/fileopt/tiff/TIFFOptimizer.h"
#include "engine/ole/OLEStorageException.h"
#include "engine/picture/OptimizableImage.h"
#include "engine/ppt/PowerPointPresentation.h"
#include "engine/pptx/PPTX.h"
#include "engine/skip/OfficeTagSettingsImpl.h"
#include "engine/skip/PDFTagSettingsImpl.h"
#include "engine/tags/OfficeFileTag.h"
#include "engine/xls/Excel.h"
#include "engine/xlsx/XLSX.h"
#include "engine/zip/ZipFormatFixer.h"
#include "engine/ziparchive/ZipArchiveOptimizer.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "platform/pdflib/Error.h"
#include "qvpdf/qvpdfopt/QVPDFOpt.h"
#include "qvpdf/qvpdftag/qvpdftag.h"
#include "strings/DesktopStringIds.h"
#include "workflow/adapters/TagSettingsWrapper.h"
#include "workflow/callbacks/ReportOptimizationDone.h"
#include "workflow/filelist/FileToOptimize.h"
#include "workflow/optimizer/DesktopOptimizer.h"
#include "workflow/optimizer/IWordResaver.h"

namespace {

void fail(FormatJob& job, int messageId, int status = OptimizeStatusFailed) {
    if (messageId)
        job.result.setResultMessage(messageId);
    job.done.setStatus(status);
}

TempFilePtr copyToTempFile(const std::u16string& path) {
    auto copy = std::make_shared<TempFile>();
    if (const os::Win32Error err = os::copyFile(path, copy->getPath(), false))
        throw IOException(new HRESULTErrorDetail(os::hresultFromWin32(static_cast<long>(err)), path));
    return copy;
}

// The drivers build the packages embedded in packages; registered once for every thread.
void registerPackageDrivers() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        registerPresentationDriver();
        registerDocumentDriver();
        registerWorkbookDriver();
    });
}

template <class Driver>
bool optimizePackage(FormatJob& job, std::int32_t kind) {
    registerPackageDrivers();
    Driver package(job.input, job.output, kind, job.settings.packages, job.progress, job.allowNewVersion);
    if (const auto& budget = job.optimizer.enclosingBudget())
        package.setExpansionBudget(*budget);
    try {
        package.load();
    } catch (const Exception&) {
        if (!package.isEncryptedPackage())
            throw;
        fail(job, IDS_ENCRYPTED_FILE);
        return false;
    }
    const std::int64_t items = package.itemCount();
    const std::int64_t work = items + static_cast<std::int64_t>(static_cast<double>(items) * 0.1);
    job.progress.addWork(static_cast<int>(std::min<std::int64_t>(work, INT32_MAX)), false);
    if (!package.optimize(settingsForKind(job.settings.packages, kind), job.progress)) {
        fail(job, 0, OptimizeStatusCancelled);
        return false;
    }
    package.save();
    job.done.setHasEmbeddedContent(package.hasEmbeddedObjects());
    job.done.setEmbeddedObjectsFlattened(package.hasFlattenedObjects());
    job.progress.complete();
    return true;
}

// The profile's PDF section as the optimiser and the tag take it.
struct PDFSection {
    ImageSettings pictures;
    bool deletePrivateAppData = true;
    bool subsetEmbeddedFonts = false;

    explicit PDFSection(const std::shared_ptr<const ITRMSettingsProfile>& profile) {
        if (!profile)
            return;
        pictures = profile->getPDFImageSettings();
        deletePrivateAppData = profile->getPDFDeletePrivateAppData();
        subsetEmbeddedFonts = profile->getPDFSubsetEmbeddedFonts();
    }
    int targetPpi() const { return std::max(pictures.screenWidth, pictures.screenHeight) / 8; }
};

} // namespace

bool optimizeOOXML(FormatJob& job) {
    switch (job.detectedType) {
    case DetectFileType::PowerPointOpenXML:
        return optimizePackage<PPTX>(job, package_kind::kPresentation);
    case DetectFileType::WordOpenXML:
        return optimizePackage<DOCX>(job, package_kind::kDocument);
    default:
        return optimizePackage<XLSX>(job, package_kind::kWorkbook);
    }
}

bool optimizePowerPoint97(FormatJob& job) {
    PowerPointPresentation presentation(job.input, job.output, false, job.allowNewVersion);
    if (presentation.isEncrypted()) {
        fail(job, IDS_ENCRYPTED_FILE);
        return false;
    }
    // An unknown Current User token: nothing this engine can read, and it must not pass unnoticed.
    if (!presentation.isReadable())
        throw UnexpectedStructureException(new DamagedFileDetail(u"Current User header token not recognised"));
    const ISettings& settings = job.settings.ppt;
    presentation.addProgressWork(job.progress);
    presentation.writeBackEmbeddedPresentations(settings, job.progress);
    if (!presentation.optimize(settings, job.progress)) {
        fail(job, 0, OptimizeStatusCancelled);
        return false;
    }
    job.done.setHasEmbeddedContent(presentation.hasEmbeddedObjects());
    job.done.setEmbeddedObjectsFlattened(presentation.hasFlattenedObjects());
    try {
        presentation.save();
        presentation.commitOutput();
    } catch (const OLEStorageSharingException&) {
        fail(job, IDS_OUTPUT_IN_USE);
        return false;
    }
    job.progress.complete();
    return true;
}

namespace {

// Word and Excel 97-2003 once the document is open and not encrypted: optimise, save, report.
template <typename Document>
bool optimizeOfficeDocument(FormatJob& job, Document& document, const ISettings& settings) {
    document.addProgressWork(job.progress);
    if (!document.optimize(settings, job.progress)) {
        fail(job, 0, OptimizeStatusCancelled);
        return false;
    }
    try {
        document.save();
        document.commitOutput();
    } catch (const OLEStorageSharingException&) {
        fail(job, IDS_OUTPUT_IN_USE);
        return false;
    }
    job.done.setHasEmbeddedContent(document.hasEmbeddedObjects());
    job.done.setEmbeddedObjectsFlattened(document.hasFlattenedObjects());
    OLEStorage::rewriteCompact(job.output);
    job.progress.complete();
    return true;
}

} // namespace

bool optimizeWord97(FormatJob& job) {
    {
        WordDocument document(job.input, job.output, false, job.allowNewVersion);
        if (document.isEncrypted()) {
            fail(job, IDS_ENCRYPTED_FILE);
            return false;
        }
        if (!document.isComplex() && document.isCreatedByWord())
            return optimizeOfficeDocument(job, document, job.settings.word);
    }
    // Fast-saved, or last saved by another program: re-saved first; the re-saved file is our
    // converter's own output, read whatever program it names.
    TempFile resaved;
    switch (job.wordResaver.resaveWithWord(job.input, resaved.getPath(), job.progress)) {
    case IWordResaver::Result::Done:
        break;
    case IWordResaver::Result::Cancelled:
        fail(job, 0, OptimizeStatusCancelled);
        return false;
    case IWordResaver::Result::Failed:
        fail(job, IDS_RESAVE_NEEDED);
        return false;
    }
    WordDocument document(resaved.getPath(), job.output, false, false, false);
    if (document.isEncrypted() || document.isComplex()) {
        fail(job, IDS_RESAVE_NEEDED);
        return false;
    }
    return optimizeOfficeDocument(job, document, job.settings.word);
}

bool optimizeExcel97(FormatJob& job) {
    Excel workbook(job.input, job.output, false, job.allowNewVersion);
    if (workbook.isEncrypted()) {
        fail(job, IDS_ENCRYPTED_FILE);
        return false;
    }
    return optimizeOfficeDocument(job, workbook, job.settings.excel);
}

bool optimizeJPEG(FormatJob& job) {
    OptimizableImage picture(IOptimizableImage::kJPEG, copyToTempFile(job.input), true, false);
    job.progress.addWork(picture.getSourceSize(), false);
    // One placement showing the whole picture, at the resolution of the target screen.
    picture.addPlacement(QVRectangle(), QVRectangle(0, 0, 1, 1));
    std::int32_t reason = IOptimizableImage::kStatusDecided;
    if (!picture.optimize(job.settings.jpeg, job.progress, &reason)) {
        fail(job, 0, OptimizeStatusCancelled);
        return false;
    }
    job.progress.complete();
    if (picture.isImproved()) {
        if (const os::Win32Error err = os::copyFile(picture.getResultFile()->getPath(), job.output, false))
            throw IOException(new HRESULTErrorDetail(os::hresultFromWin32(static_cast<long>(err)), job.output));
        return true;
    }
    if (reason == IOptimizableImage::kStatusAlreadyOptimized)
        fail(job, IDS_ALREADY_OPTIMIZED);
    else if (reason == IOptimizableImage::kStatusMetadataOverLimit)
        fail(job, IDS_PICTURE_METADATA_OVER_LIMIT);
    else if (reason == IOptimizableImage::kStatusTooManyScans)
        fail(job, IDS_PICTURE_TOO_MANY_SCANS);
    else
        fail(job, 0, OptimizeStatusNotReduced);
    return false;
}

bool optimizePNGorTIFF(FormatJob& job) {
    qvng::TIFFOptimizer tiff;
    qvng::PNGOptimizer png;
    qvng::IFileOptimizer& optimizer =
        job.detectedType == DetectFileType::TIFF ? static_cast<qvng::IFileOptimizer&>(tiff) : png;
    const qvng::FileOptimizerResult r = optimizer.run(job.input.c_str(), job.output.c_str(), job.progress);
    switch (r.code) {
    case qvng::FileOptimizerResult::kOptimized:
        return true;
    case qvng::FileOptimizerResult::kNotSmaller:
        fail(job, 0, OptimizeStatusNotReduced);
        return false;
    case qvng::FileOptimizerResult::kCancelled:
        fail(job, 0, OptimizeStatusCancelled);
        return false;
    case qvng::FileOptimizerResult::kTIFFAlreadyCompressed:
        fail(job, IDS_TIFF_ALREADY_COMPRESSED);
        return false;
    case qvng::FileOptimizerResult::kTIFFUnsupportedTags:
        fail(job, IDS_TIFF_UNSUPPORTED_TAGS);
        return false;
    case qvng::FileOptimizerResult::kDiskFull:
        fail(job, IDS_DISK_FULL);
        return false;
    case qvng::FileOptimizerResult::kMetadataOverLimit:
        fail(job, IDS_PICTURE_METADATA_OVER_LIMIT);
        return false;
    default:
        job.result.setResultText(r.message);
        job.done.setStatus(OptimizeStatusError);
        return false;
    }
}

bool optimizeZip(FormatJob& job) {
    const OfficeTagSettingsImpl officeTag(job.flatten, job.profile);
    const PDFTagSettingsImpl pdfTag(job.profile);
    DesktopOptimizer& optimizer = job.optimizer;
    ZipArchiveOptimizer zip(job.input, job.output, optimizer.settings(), job.progress, optimizer.skipDecision(), &pdfTag,
                            &officeTag, optimizer.enclosingBudget());
    if (zip.wasCancelled()) {
        fail(job, 0, OptimizeStatusCancelled);
        return false;
    }
    const int count = zip.getCandidateCount();
    if (!job.nested)
        job.progress.addWork(count, true);
    if (count == 0) {
        fail(job, 0, OptimizeStatusNotReduced);
        return false;
    }
    bool hasEmbeddedContent = false;
    bool flattened = false;
    for (int i = 0; i < count; ++i) {
        const TempFilePtr entry = zip.getCandidateFile(i);
        auto optimized = std::make_shared<TempFile>(true, entryNameMarksZip(entry->getPath()));
        ReportOptimizationDone record;
        try {
            optimizer.optimizeEntry(entry->getPath(), optimized->getPath(),
                                    zip.expansionBudget().nested(zip.getCandidateName(i)), record);
        } catch (const ZipNestingTooDeepException&) {
            // Too deep inside other archives: the entry stays as it is stored.
        }
        if (record.status == OptimizeStatusCancelled) {
            fail(job, 0, OptimizeStatusCancelled);
            return false;
        }
        if (record.status == OptimizeStatusOptimized) {
            hasEmbeddedContent |= record.hasEmbeddedContent;
            flattened |= record.embeddedObjectsFlattened;
            zip.setOptimizedFile(i, optimized);
        }
        if (!job.nested && job.progress.advance(1, true)) {
            fail(job, 0, OptimizeStatusCancelled);
            return false;
        }
    }
    zip.writeArchive();
    job.done.setStatus(OptimizeStatusOptimized);
    job.done.setHasEmbeddedContent(hasEmbeddedContent);
    job.done.setEmbeddedObjectsFlattened(flattened);
    return true;
}

bool optimizePDF(FormatJob& job) {
    TempFilePtr copy;
    try {
        copy = copyToTempFile(job.input);
    } catch (const IOException& e) {
        fail(job, e.meansDiskFull() ? IDS_DISK_FULL : IDS_UNABLE_TO_OPEN); // a full temporary folder says so
        return false;
    }
    const PDFSection section(job.profile);
    ProgressCallback progress{&job.progress};
    QVPDFOpt pdf(copy->getPath(), job.output, job.scratch, progress, job.allowNewVersion);
    const PDFImageParser::QVPDFResult result =
        pdf.optimize(section.pictures.jpegQuality, section.targetPpi(), section.pictures.allowJPEGConversion, true,
                     section.pictures.allowResizing, section.deletePrivateAppData, section.subsetEmbeddedFonts,
                     job.logging.getLogName());
    job.progress.complete();
    switch (result) {
    case PDFImageParser::kDone:
        job.done.setHasEmbeddedContent(pdf.hasHiddenContent());
        job.done.setEmbeddedObjectsFlattened(false);
        return true;
    case PDFImageParser::kNotReduced:
        job.done.setHasEmbeddedContent(pdf.hasHiddenContent());
        job.done.setEmbeddedObjectsFlattened(false);
        fail(job, 0, OptimizeStatusNotReduced);
        return false;
    case PDFImageParser::kCancelled: fail(job, 0, OptimizeStatusCancelled); return false;
    case PDFImageParser::kCannotOpen: fail(job, IDS_UNABLE_TO_OPEN); return false;
    case PDFImageParser::kSaveFailed: {
        int code = 0;
        char text[256] = {};
        pdf.exception(code, text);
        fail(job, (code & 0xFFFF) == pdflib::kErrorDiskFull ? IDS_DISK_FULL : IDS_PDF_SAVE_FAILED);
        return false;
    }
    case PDFImageParser::kPortfolio: fail(job, IDS_PDF_PORTFOLIO); return false;
    case PDFImageParser::kSigned: fail(job, IDS_DIGITALLY_SIGNED_FILE); return false;
    case PDFImageParser::kPasswordProtected: fail(job, IDS_ENCRYPTED_FILE); return false;
    case PDFImageParser::kVersionTooNew: fail(job, IDS_VERSION_TOO_NEW); return false;
    case PDFImageParser::kLibraryError: {
        int code = 0;
        char text[256] = {};
        pdf.exception(code, text);
        job.result.reportFormatted(IDS_PDF_LIBRARY_EXCEPTION, code, os::utf8ToUtf16Lenient(text));
        job.done.setStatus(OptimizeStatusError);
        return false;
    }
    }
    job.result.reportFormatted(IDS_UNEXPECTED_EXCEPTION, 0, u"");
    job.done.setStatus(OptimizeStatusFailed);
    return false;
}

bool writePDFTag(FormatJob& job) {
    const PDFSection section(job.profile);
    const PDFSettingsInfo info{section.pictures.jpegQuality, section.targetPpi(), section.pictures.allowJPEGConversion,
                               section.pictures.allowResizing, section.deletePrivateAppData};
    return QVPDFTagWrite(job.output.c_str(), info, false);
}

bool writeOfficeTag(FormatJob& job) {
    const TagSettingsWrapper recorded(job.settings.forType(job.detectedType), job.flatten);
    // A tag whose recorded size is a few bytes off is complete and valid: the file is kept.
    if (!writeOfficeFileTag(job.output, job.detectedType, &recorded, false))
        std::fprintf(stderr, "trimora: the optimisation tag of %s records its size a few bytes off\n",
                     os::nativePath(job.input).c_str());
    return true;
}

void fixPresentationPackage(const std::u16string& path) { ZipFormatFixer(path).fix(); }
