#include "qvpdf/qvpdfopt/QVPDFOpt.h"

#include <cstring>
#include <set>

#include "engine/settings/IProgress.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/StreamDecorators.h"
#include "engine/streams/TempFile.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Page.h"
#include "qvpdf/log/PDFOptimizationLog.h"
#include "qvpdf/reencode/PDFImageOptimizer.h"
#include "qvpdf/walk/PDFEstimator.h"
#include "qvpdf/walk/PDFImageFinder.h"

namespace {

// Form fields nest; real forms stay far below this.
constexpr int kMaxFieldDepth = 64;

// Fields below kMaxFieldDepth levels count as signed: they are never looked at, and a signature
// among them must not be broken.
bool hasSignedField(const pdflib::Object& fields, int depth, std::set<pdflib::ObjectId>& seen) {
    if (depth > kMaxFieldDepth)
        return fields.size() > 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const pdflib::Object field = fields.at(i);
        if (field.isIndirect() && !seen.insert(field.id()).second)
            continue;
        if (field.get("FT").nameValue() == "Sig" && field.get("V").type() == pdflib::ObjectType::Dictionary)
            return true;
        if (hasSignedField(field.get("Kids"), depth + 1, seen))
            return true;
    }
    return false;
}

} // namespace

std::uint64_t fileSize(const std::u16string& path) {
    os::FileInfo info;
    return os::fileInfo(path, info) == 0 && !info.isDirectory ? static_cast<std::uint64_t>(info.size) : 0;
}

QVPDFOpt::QVPDFOpt(const std::u16string& input, const std::u16string& output, const std::u16string& temp,
                   ProgressCallback& progress, bool skipVersionCheck)
    : progress_(progress), inputPath_(input), outputPath_(output), tempPath_(temp),
      skipVersionCheck_(skipVersionCheck) {}

QVPDFOpt::~QVPDFOpt() = default;

PDFImageParser::QVPDFResult QVPDFOpt::optimize(int jpegQuality, long targetPpi, bool allowJPEGConversion,
                                               bool removeASCIIFilters, bool allowResizing, bool deletePieceInfo,
                                               bool subsetFonts, const std::u16string& logName) {
    errorCode_ = 0;
    std::unique_ptr<pdflib::Document> document = open(inputPath_);
    if (!document)
        return permissionDenied() ? PDFImageParser::kPasswordProtected : PDFImageParser::kCannotOpen;
    return run(std::move(document), jpegQuality, targetPpi, allowJPEGConversion, removeASCIIFilters, allowResizing,
               deletePieceInfo, subsetFonts, logName);
}

PDFImageParser::QVPDFResult QVPDFOpt::run(std::unique_ptr<pdflib::Document> owned, int jpegQuality, long targetPpi,
                                          bool allowJPEGConversion, bool removeASCIIFilters, bool allowResizing,
                                          bool deletePieceInfo, bool subsetFonts, const std::u16string& logName) {
    pdflib::Document& document = *owned;
    try {
        if (!skipVersionCheck_ && versionTooNew(document))
            return PDFImageParser::kVersionTooNew;
        if (!document.catalog().get("Collection").isNull())
            return PDFImageParser::kPortfolio;
    } catch (const pdflib::Error&) {
        return PDFImageParser::kCannotOpen;
    }
    if (isSigned(document))
        return PDFImageParser::kSigned;
    // Asked of the document already open, before anything is removed: what a second open of the
    // input would answer, without holding its pages twice.
    hiddenFound_ = hasPieceInfo(document);
    if (deletePieceInfo)
        removePieceInfo(document);

    std::unique_ptr<PDFOptimizationLog> log;
    if (!logName.empty())
        log = std::make_unique<PDFOptimizationLog>(inputPath_, logName);

    PDFEstimator estimator(&progress_);
    if (PDFImageParser::QVPDFResult r = walked(estimator, document); r != PDFImageParser::kDone)
        return r;
    const std::uint32_t total = estimator.imageBytes();
    if (progress_.progress)
        progress_.progress->addWork(static_cast<int>(total + static_cast<std::uint32_t>(total * 0.1)), false);

    PDFImageFinder finder(static_cast<int>(targetPpi), removeASCIIFilters, &progress_);
    finder.setLog(log.get());
    if (PDFImageParser::QVPDFResult r = walked(finder, document); r != PDFImageParser::kDone)
        return r;

    PDFImageOptimizer optimizer(allowJPEGConversion, allowResizing, jpegQuality, &progress_, deletePieceInfo);
    optimizer.setCandidates(finder.candidates());
    if (log) {
        log->rewind();
        optimizer.setLog(log.get());
    }
    if (PDFImageParser::QVPDFResult r = walked(optimizer, document); r != PDFImageParser::kDone)
        return r;
    hiddenFound_ = hiddenFound_ || optimizer.hiddenContentFound();
    hiddenRemoved_ = hiddenRemoved_ || optimizer.hiddenContentRemoved();

    bool linearize = false;
    try {
        linearize = document.isLinearized();
    } catch (const pdflib::Error&) {
    }
    const std::uint64_t sizeBefore = fileSize(inputPath_);
    const bool saved = saveResult(std::move(owned), outputPath_, linearize, removeASCIIFilters, subsetFonts);
    const std::uint64_t sizeAfter = saved ? fileSize(outputPath_) : 0;
    if (log) {
        log->setFileSizes(static_cast<std::int64_t>(sizeBefore), static_cast<std::int64_t>(sizeAfter));
        log->appendToFile(log->formatRows());
    }
    if (!saved)
        keepError(saveErrorCode(), saveErrorText());
    return saved ? PDFImageParser::kDone : PDFImageParser::kSaveFailed;
}

PDFImageParser::QVPDFResult QVPDFOpt::walked(PDFImageParser& walker, pdflib::Document& document) {
    const PDFImageParser::QVPDFResult result = walker.walk(document);
    if (result == PDFImageParser::kLibraryError) {
        keepError(walker.libraryErrorCode(), walker.libraryErrorText());
    }
    return result;
}

void QVPDFOpt::keepError(int code, const std::string& text) {
    errorCode_ = code;
    if (errorCode_ != 0) {
        std::strncpy(errorText_, text.c_str(), sizeof errorText_ - 1);
        errorText_[sizeof errorText_ - 1] = '\0';
    }
}

void QVPDFOpt::exception(int& code, char* text) const {
    code = errorCode_;
    if (errorCode_ != 0)
        std::memcpy(text, errorText_, sizeof errorText_);
}

bool QVPDFOpt::versionTooNew(const pdflib::Document& document) const {
    const pdflib::Version v = document.version();
    if (v.major > 1 || (v.major == 1 && v.minor > 9))
        return true;
    return v.major == 1 && v.minor == 9 && static_cast<unsigned>(document.extensionLevel()) > 8;
}

bool QVPDFOpt::isSigned(pdflib::Document& document) const {
    try {
        const pdflib::Object catalog = document.catalog();
        const pdflib::Object perms = catalog.get("Perms");
        // "UR" is the usage-rights key of older documents.
        if (perms.hasKey("UR3") || perms.hasKey("UR") || perms.hasKey("DocMDP"))
            return true;
        const pdflib::Object form = catalog.get("AcroForm");
        if (form.isNull())
            return false;
        const pdflib::Object flags = form.get("SigFlags");
        if (flags.type() == pdflib::ObjectType::Integer && flags.integerValue() > 0)
            return true;
        // A signed field counts even when the form does not say so in SigFlags.
        std::set<pdflib::ObjectId> seen;
        return hasSignedField(form.get("Fields"), 0, seen);
    } catch (const pdflib::Error&) {
        return false;
    }
}

bool QVPDFOpt::hasPieceInfo() {
    std::unique_ptr<pdflib::Document> document = open(inputPath_);
    return document && hasPieceInfo(*document);
}

bool QVPDFOpt::hasPieceInfo(const pdflib::Document& document) {
    try {
        if (document.catalog().hasKey("PieceInfo"))
            return true;
        for (int i = 0; i < document.pageCount(); ++i)
            if (document.page(i).dictionary().hasKey("PieceInfo"))
                return true;
    } catch (const pdflib::Error&) {
    }
    return false;
}

void QVPDFOpt::removePieceInfo(pdflib::Document& document) const {
    try {
        document.catalog().remove("PieceInfo");
        for (int i = 0; i < document.pageCount(); ++i)
            document.page(i).dictionary().remove("PieceInfo");
    } catch (const pdflib::Error&) {
        // Pages after the one that failed keep their entry.
    }
}

bool QVPDFOpt::saveResult(std::unique_ptr<pdflib::Document> document, const std::u16string& output, bool linearize,
                          bool removeASCIIFilters, bool subsetFonts) {
    if (!subsetFonts)
        return save(*document, output, linearize, removeASCIIFilters);
    // Saved before and after subsetting; the smaller file is the result. The saved file is
    // subset as a document of its own: the PDF library cannot linearise one document twice.
    const TempFile whole;
    if (!save(*document, whole.getPath(), linearize, removeASCIIFilters))
        return false;
    document.reset(); // not to hold two documents' objects at once
    std::unique_ptr<pdflib::Document> saved = open(whole.getPath());
    if (!saved)
        return false;
    try {
        saved->subsetEmbeddedFonts();
    } catch (const pdflib::Error&) {
        // The fonts stay as they were; the second save still decides.
    }
    if (!save(*saved, tempPath_, linearize, removeASCIIFilters))
        return false;
    saved.reset();
    const std::uint64_t firstSize = fileSize(whole.getPath());
    const std::uint64_t secondSize = fileSize(tempPath_);
    if (firstSize == 0 || secondSize == 0)
        return false;
    FileOutputStream out(output);
    FileInputStream in(secondSize > firstSize ? whole.getPath() : tempPath_);
    copyStream(in, out);
    in.close();
    out.close();
    return true;
}
