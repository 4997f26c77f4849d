/*
 * Optimises a file through the engine's classes directly, choosing the function by detected type
 * from kOptimizers. The functions work on temporary files and copy to output only once a smaller
 * result is certain, so a refusal or an exception before that leaves no output. A zip archive
 * sends its entries back through the same table, which makes optimizeZip recursive, with
 * zipNestingLevel as the shared depth. That plain global means that zip files must not be
 * optimised on several threads at once.
 */
#include "Optimizers.h"

#include <filesystem>
#include <memory>

#include "BenchSettings.h"
#include "engine/detect/DetectFileType.h"
#include "engine/fileopt/png/PNGOptimizer.h"
#include "engine/fileopt/tiff/TIFFOptimizer.h"
#include "engine/picture/OptimizableImage.h"
#include "engine/docx/DOCX.h"
#include "engine/pptx/PPTX.h"
#include "engine/skip/IOptimizeSubSettings.h"
#include "engine/skip/ShouldOptimizeFileExImpl.h"
#include "engine/xlsx/XLSX.h"
#include "engine/xml/XMLPlatform.h"
#include "engine/zip/ZipFormatFixer.h"
#include "engine/ziparchive/ZipArchiveOptimizer.h"
#include "platform/os/Files.h"
#include "engine/settings/IProgress.h"
#include "platform/os/Text.h"

namespace fs = std::filesystem;

namespace {

// Discards what it is told; advance answers false on each call.
struct QuietProgress : qvng::IProgress {
    void complete() override {}
    void addWork(int, bool) override {}
    bool advance(int, bool) override { return false; }
};

// A path that cannot be converted becomes an empty string rather than an exception.
std::string narrow(const std::u16string& path) { return os::utf16ToUtf8(path).value_or(std::string()); }

// The picture gets a copy to work on, so the input is never handed to it. overwrite_existing is
// needed when the temporary file already exists, as copy_file would otherwise throw.
TempFilePtr copyToTempFile(const std::string& path) {
    auto file = std::make_shared<TempFile>();
    fs::copy_file(path, narrow(file->getPath()), fs::copy_options::overwrite_existing);
    return file;
}

// A JPEG file is one picture shown once at 1 x 1 inch, so that the resolution in use (the larger
// screen side) acts as its largest width and height in pixels.
Outcome optimizeJPEG(const std::string& input, const std::string& output, const BenchOptions& options) {
    const BenchSettings settings(options, BenchSettings::Form::jpegFile);
    QuietProgress progress;
    OptimizableImage image(3, copyToTempFile(input), true, false);
    image.addPlacement(QVRectangle(), QVRectangle(0, 0, 1, 1));
    // The status starts as decided, so only a value written by optimize can lead to one of the two
    // early answers.
    std::int32_t status = IOptimizableImage::kStatusDecided;
    image.optimize(settings, progress, &status);
    if (status == IOptimizableImage::kStatusAlreadyOptimized)
        return {-1, "already optimised"};
    if (status == IOptimizableImage::kStatusTooFewPixels)
        return {-1, "too few pixels"};
    // Asked only after the status checks: a picture can be fully processed and still have gained
    // nothing.
    if (!image.isImproved())
        return {-1, "not reduced"};
    // Without an overwrite option copy_file throws on an existing target, which is why output must
    // be a path that does not exist yet. The same holds for the other copies to output in these
    // functions.
    fs::copy_file(narrow(image.getResultFile()->getPath()), output);
    // The output path comes from the caller and is not changed, so a switch to PNG shows in the
    // text alone.
    return {static_cast<std::int64_t>(fs::file_size(output)),
            image.isKindChanged() ? "optimised (now PNG)" : "optimised"};
}

// PNG and TIFF files: the whole-file optimisers write a temporary file, copied out when smaller.
template <class FileOptimizer>
Outcome optimizeWholeFile(const std::string& input, const std::string& output, const BenchOptions&) {
    // The options go unused, but the parameter stays so that each instantiation matches
    // OptimizeFunction and fits the table.
    FileOptimizer optimizer;
    QuietProgress progress;
    const auto result = std::make_shared<TempFile>();
    // The converted input path is a temporary string; it lives until the end of this statement,
    // long enough for the call.
    const auto r = optimizer.run(os::utf8ToUtf16Lenient(input).c_str(), result->getPath().c_str(), progress);
    switch (r.code) {
    case qvng::FileOptimizerResult::kOptimized:
        fs::copy_file(narrow(result->getPath()), output);
        return {static_cast<std::int64_t>(fs::file_size(output)), "optimised"};
    case qvng::FileOptimizerResult::kNotSmaller: return {-1, "not reduced"};
    case qvng::FileOptimizerResult::kTIFFAlreadyCompressed: return {-1, "TIFF file is already compressed"};
    case qvng::FileOptimizerResult::kTIFFUnsupportedTags: return {-1, "TIFF file contains unsupported tags"};
    // Codes not listed above count as failures and carry the optimiser's own message.
    default: return {-1, "failed: " + narrow(r.message)};
    }
}

// The XML platform and the package drivers, set up once per process on first use.
void preparePackages() {
    static XMLPlatformUse platform;
    // A static initialiser runs once even with several threads calling. Should a registration
    // throw, the next call tries all three again. The platform is declared above it and so is
    // ready before the drivers are registered.
    static const bool registered = [] {
        registerPresentationDriver();
        registerDocumentDriver();
        registerWorkbookDriver();
        return true;
    }();
    (void)registered;
}

// A presentation as the workflow drives it: the driver's fixed call order, then the zip format
// fixer on the written package. The tag comes with the workflow.
Outcome optimizePPTX(const std::string& input, const std::string& output, const BenchOptions& options) {
    preparePackages();
    const BenchSettings settings(options, BenchSettings::Form::document);
    // Embedded packages of every kind take the same settings.
    const SettingsMap map{{package_kind::kPresentation, &settings},
                          {package_kind::kDocument, &settings},
                          {package_kind::kWorkbook, &settings}};
    QuietProgress progress;
    const auto result = std::make_shared<TempFile>();
    PPTX pptx(os::utf8ToUtf16Lenient(input), result->getPath(), package_kind::kPresentation, map, progress, false);
    pptx.load();
    // The count itself is not needed; the call is made for its place in the driver's order.
    pptx.itemCount();
    // A cancelled run returns before save, so nothing is written to output.
    if (!pptx.optimize(settings, progress))
        return {-1, "cancelled"};
    pptx.save();
    // Comes before the size comparison, so that the size compared is that of the package as it
    // will be delivered.
    ZipFormatFixer(result->getPath()).fix();
    // An equal size counts as not reduced: 50000 bytes against 50000 gives no output.
    if (fs::file_size(narrow(result->getPath())) >= fs::file_size(input))
        return {-1, "not reduced"};
    fs::copy_file(narrow(result->getPath()), output);
    return {static_cast<std::int64_t>(fs::file_size(output)),
            std::string("optimised") + (pptx.hasFlattenedObjects() ? " (objects flattened)" : "")};
}

// Documents and workbooks: the driver's fixed call order. The tag comes with the workflow.
template <class Driver>
Outcome optimizePackage(const std::string& input, const std::string& output, const BenchOptions& options,
                        std::int32_t kind) {
    preparePackages();
    const BenchSettings settings(options, BenchSettings::Form::document);
    // Embedded packages of every kind take the same settings.
    const SettingsMap map{{package_kind::kPresentation, &settings},
                          {package_kind::kDocument, &settings},
                          {package_kind::kWorkbook, &settings}};
    QuietProgress progress;
    const auto result = std::make_shared<TempFile>();
    // Driver is DOCX or XLSX, and kind has to name the same format; the two wrappers below keep
    // the pair together.
    Driver driver(os::utf8ToUtf16Lenient(input), result->getPath(), kind, map, progress, false);
    driver.load();
    driver.itemCount();
    if (!driver.optimize(settings, progress))
        return {-1, "cancelled"};
    driver.save();
    // Compared after save, as the result file is complete only then. Equal sizes give no output,
    // as for presentations.
    if (fs::file_size(narrow(result->getPath())) >= fs::file_size(input))
        return {-1, "not reduced"};
    fs::copy_file(narrow(result->getPath()), output);
    return {static_cast<std::int64_t>(fs::file_size(output)),
            std::string("optimised") + (driver.hasFlattenedObjects() ? " (chart workbooks removed)" : "")};
}

// Fixes the driver and its kind, giving the table a function with the plain OptimizeFunction
// signature.
Outcome optimizeDOCX(const std::string& input, const std::string& output, const BenchOptions& options) {
    return optimizePackage<DOCX>(input, output, options, package_kind::kDocument);
}

Outcome optimizeXLSX(const std::string& input, const std::string& output, const BenchOptions& options) {
    return optimizePackage<XLSX>(input, output, options, package_kind::kWorkbook);
}

// Every type selected, nothing too small, tagged files again, entry times kept.
struct AllTypes : IOptimizeSubSettings {
    bool getOptimizePowerPoint() const override { return true; }
    bool getOptimizeWord() const override { return true; }
    bool getOptimizeExcel() const override { return true; }
    bool getOptimizeJPEG() const override { return true; }
    bool getOptimizePDF() const override { return true; }
    bool getOptimizePNG() const override { return true; }
    bool getOptimizeTIFF() const override { return true; }
    bool getOptimizeZip() const override { return true; }
    bool getReoptimizeOptimizedFiles() const override { return true; }
    unsigned int getOptimizeMinimumSize() const override { return 0; }
    bool getOriginalDatetime() const override { return true; }
};

// A zip file as the workflow drives it: each candidate entry through this table (a zip one
// nesting level deeper), improved entries written back.
int zipNestingLevel = 0;

Outcome optimizeZip(const std::string& input, const std::string& output, const BenchOptions& options) {
    const AllTypes selection;
    QuietProgress progress;
    ShouldOptimizeFileExImpl skip;
    const auto result = std::make_shared<TempFile>();
    // The depth is read when the archive object is made: 0 for a file given by the caller, 1 for a
    // zip inside it, 2 for one inside that.
    ZipArchiveOptimizer zip(os::utf8ToUtf16Lenient(input), result->getPath(), selection, progress, skip, nullptr,
                            nullptr, zipNestingLevel);
    int improved = 0;
    for (int i = 0; i < zip.getCandidateCount(); ++i) {
        const std::string candidate = narrow(zip.getCandidateFile(i)->getPath());
        // The type is detected from the candidate's own file. findOptimizer never answers null, so
        // the entry can be used at once; only its function may be null.
        const OptimizerEntry* entry = findOptimizer(detectType(candidate));
        if (!entry->optimize)
            continue;
        auto optimized = std::make_shared<TempFile>(true, entryNameMarksZip(zip.getCandidateFile(i)->getPath()));
        // The deletion is also needed because these optimisers copy their result with copy_file,
        // which throws if the target exists.
        os::deleteFile(optimized->getPath()); // the optimiser writes it only when it is smaller
        ++zipNestingLevel;
        Outcome outcome;
        // The depth must come back down on both ways out. Without this handler a throwing entry
        // would leave it raised, and the next archive in the process would start too deep. The
        // exception then ends the whole archive, not just the entry.
        try {
            outcome = entry->optimize(candidate, narrow(optimized->getPath()), options);
        } catch (...) {
            --zipNestingLevel;
            throw;
        }
        --zipNestingLevel;
        // An entry that was not reduced, or is of a type without a function, is not replaced.
        if (outcome.outputBytes >= 0) {
            zip.setOptimizedFile(i, optimized);
            ++improved;
        }
    }
    // With no improved entry the archive is not written at all; the text tells an archive without
    // candidates from one whose candidates gained nothing.
    if (improved == 0)
        return {-1, zip.getCandidateCount() == 0 ? "not reduced (no candidate)" : "not reduced"};
    zip.writeArchive();
    // Smaller entries do not guarantee a smaller archive, so the written file is measured as a
    // whole.
    if (fs::file_size(narrow(result->getPath())) >= fs::file_size(input))
        return {-1, "not reduced"};
    fs::copy_file(narrow(result->getPath()), output);
    return {static_cast<std::int64_t>(fs::file_size(output)), "optimised (" + std::to_string(improved) + " entries)"};
}

// The first row must stay the unrecognised one, since findOptimizer falls back to it by position.
// The other rows are matched by their code and may stand in any order. A null function marks a
// type that is named but not optimised.
const OptimizerEntry kOptimizers[] = {
    {0, "not recognised", nullptr},
    {1, "PowerPoint 97-2003", nullptr},
    {2, "Word 97-2003", nullptr},
    {3, "Excel 97-2003", nullptr},
    {4, "PowerPoint Open XML", optimizePPTX},
    {5, "Word Open XML", optimizeDOCX},
    {6, "Excel Open XML", optimizeXLSX},
    {7, "JPEG", optimizeJPEG},
    {8, "zip", optimizeZip},
    {9, "PDF", nullptr},
    {10, "encrypted Office package", nullptr},
    {11, "signed Open XML package", nullptr},
    {12, "TIFF", optimizeWholeFile<qvng::TIFFOptimizer>},
    {13, "PNG", optimizeWholeFile<qvng::PNGOptimizer>},
};

} // namespace

int detectType(const std::string& path) {
    return DetectFileType(os::utf8ToUtf16Lenient(path)).getFileType();
}

// Code 7 finds the JPEG row; a code without a row, say 99, gets the first row, so callers need no
// null check.
const OptimizerEntry* findOptimizer(int detectedType) {
    for (const OptimizerEntry& e : kOptimizers)
        if (e.detectedType == detectedType)
            return &e;
    return &kOptimizers[0];
}

// The text belongs to the static table, so the pointer stays valid and must not be freed.
const char* typeName(int detectedType) { return findOptimizer(detectedType)->typeName; }
