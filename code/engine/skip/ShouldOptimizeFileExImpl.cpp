/*
 * Decides whether a file is worth optimising, with the cheap checks first and the tag last.
 * shouldOptimize asks decideBeforeTag, which needs just the size, the type and the selection; when
 * that leaves the matter open, a PDF goes to decidePDF and an Office file to decideOffice, while
 * other selected types are optimised. Both tag readers answer Optimize when the current settings
 * are stronger than the stored ones, and otherwise let the recorded size decide. A tag that is
 * missing or unreadable leads to Optimize.
 */
#include "engine/skip/ShouldOptimizeFileExImpl.h"

#include "engine/skip/IOfficeTagSettings.h"
#include "engine/skip/IPDFTagSettings.h"
#include "engine/skip/NoOXMLCroppingFlatteningOfficeTagAdapter.h"
#include "engine/tags/FileTagOOXML.h"
#include "engine/tags/OfficeFileTag.h"
#include "qvpdf/qvpdftag/qvpdftag.h"
#include "settings/object/IOptimizeSubSettings.h"

namespace {

// The tag's size still describes the file when the two differ by less than 64 KiB.
bool sizeMatches(std::int64_t fileSize, std::int64_t recorded) {
    // In unsigned arithmetic the difference of any two 64-bit sizes is exact.
    std::uint64_t difference =
        fileSize >= recorded ? static_cast<std::uint64_t>(fileSize) - static_cast<std::uint64_t>(recorded)
                             : static_cast<std::uint64_t>(recorded) - static_cast<std::uint64_t>(fileSize);
    // The bound is exclusive: against a recorded 500000, a size of 434465 differs by 65535 and
    // matches, while 565536 differs by 65536 and does not.
    return difference < 65536;
}

bool isSelected(DetectFileType::Type type, const IOptimizeSubSettings& s) {
    using T = DetectFileType;
    // A type without a term here, such as Unknown or EncryptedOffice, counts as not selected even
    // with every switch on.
    return (s.getOptimizePowerPoint() && (type == T::PowerPoint97 || type == T::PowerPointOpenXML)) ||
           (s.getOptimizeWord() && (type == T::Word97 || type == T::WordOpenXML)) ||
           (s.getOptimizeExcel() && (type == T::Excel97 || type == T::ExcelOpenXML)) ||
           (s.getOptimizeJPEG() && type == T::JPEG) || (s.getOptimizeZip() && type == T::Zip) ||
           (s.getOptimizePDF() && type == T::PDF) || (s.getOptimizePNG() && type == T::PNG) ||
           (s.getOptimizeTIFF() && type == T::TIFF);
}

} // namespace

std::optional<int> decideBeforeTag(DetectFileType::Type type, std::int64_t fileSize,
                                   const IOptimizeSubSettings& selection, bool typeAllowed) {
    // Whole kilobytes are compared: with a minimum of 10, 10239 / 1024 = 9 is too small and 10240
    // / 1024 = 10 passes.
    if (fileSize / 1024 < static_cast<std::int64_t>(selection.getOptimizeMinimumSize()))
        return IShouldOptimizeFile::TooSmall;
    if (!typeAllowed || !isSelected(type, selection))
        return IShouldOptimizeFile::TypeNotSelected;
    // Comes after size and type, so it overrides just the tag, which then is not read at all.
    if (selection.getReoptimizeOptimizedFiles())
        return IShouldOptimizeFile::Optimize;
    return std::nullopt;
}

bool compareOfficeTagSettings(const IFileTag::SettingsInfo& stored, DetectFileType::Type type,
                              const IOfficeTagSettings* current) {
    if (!current)
        return false;
    if (current->deleteCroppedAreas(type) && !stored.deleteCroppedAreas)
        return true;
    if (current->allowJPEGConversion(type) && !stored.allowJPEGConversion)
        return true;
    if (current->allowResizing(type) && !stored.allowResizing)
        return true;
    if (current->flattenEmbeddedObjects(type) && !stored.flattenEmbeddedObjects)
        return true;
    // Lower is stronger here: 6 against a stored 7 calls for another run, 8 against 7 does not.
    if (current->jpegQualityLevel(type) < stored.jpegQualityLevel)
        return true;
    if (type == DetectFileType::PowerPoint97 || type == DetectFileType::PowerPointOpenXML)
        return current->screenWidth(type) < stored.screenWidth ||
               current->screenHeight(type) < stored.screenHeight;
    return current->documentDotsPerInch(type) < stored.documentDotsPerInch;
}

int ShouldOptimizeFileExImpl::shouldOptimize(DetectFileType::Type type, const std::u16string& path,
                                             std::int64_t fileSize, const IOptimizeSubSettings& selection,
                                             const IPDFTagSettings* pdfTagSettings,
                                             const IOfficeTagSettings* officeTagSettings) {
    // The condition tests whether a value is present, not the value itself, so a definite
    // Optimize, which is 0, returns here as well.
    if (const auto early = decideBeforeTag(type, fileSize, selection))
        return *early;
    switch (type) {
    case DetectFileType::PDF:
        return decidePDF(path, fileSize, pdfTagSettings);
    case DetectFileType::PowerPoint97:
    case DetectFileType::Word97:
    case DetectFileType::Excel97:
    case DetectFileType::PowerPointOpenXML:
    case DetectFileType::WordOpenXML:
    case DetectFileType::ExcelOpenXML:
        return decideOffice(type, path, fileSize, officeTagSettings);
    default:
        // JPEG, zip, PNG and TIFF files: their optimisers look at their own tags.
        return Optimize;
    }
}

int ShouldOptimizeFileExImpl::decidePDF(const std::u16string& path, std::int64_t fileSize,
                                        const IPDFTagSettings* current) const {
    PDFSettingsInfo stored;
    std::int64_t recordedSize = 0;
    PDFVersionInfo version;
    if (!QVPDFTagRead(path.c_str(), &stored, &recordedSize, &version))
        return Optimize;
    if (current) {
        if ((current->allowJPEGConversion() && !stored.allowJPEGConversion) ||
            (current->allowResizing() && !stored.allowResizing) ||
            (current->deletePrivateAppData() && !stored.deletePrivateAppData) ||
            current->jpegQualityLevel() < stored.jpegQuality || current->pixelsPerInch() < stored.targetPpi)
            return Optimize;
    }
    // Reached with null settings too, in which case the size alone decides.
    return sizeMatches(fileSize, recordedSize) ? AlreadyOptimized : Optimize;
}

int ShouldOptimizeFileExImpl::decideOffice(DetectFileType::Type type, const std::u16string& path,
                                           std::int64_t fileSize, const IOfficeTagSettings* current) const {
    try {
        std::shared_ptr<IFileTag> tag = createFileTag(path);
        IFileTag::VersionInfo version;
        if (!tag->getVersionInfo(version))
            return Optimize;
        IFileTag::SettingsInfo stored;
        // Tags older than 4.2 skip the comparison of settings, so a 4.1 tag is judged by its
        // recorded size.
        bool settingsRecorded = version.major > 4 || (version.major == 4 && version.minor >= 2);
        if (settingsRecorded && tag->getSettingsInfo(stored)) {
            // Word and Excel packages are never cropped or flattened, whatever the profile says.
            bool openXmlWordOrExcel =
                (type == DetectFileType::WordOpenXML || type == DetectFileType::ExcelOpenXML) &&
                dynamic_cast<FileTagOOXML*>(tag.get()) != nullptr;
            // Without the adapter, a package whose tag says cropping was off would be optimised
            // again whenever the profile has it on. The adapter keeps a reference to *current and
            // is used within this block only.
            if (openXmlWordOrExcel && current) {
                NoOXMLCroppingFlatteningOfficeTagAdapter adapted(*current);
                if (compareOfficeTagSettings(stored, type, &adapted))
                    return Optimize;
            } else if (compareOfficeTagSettings(stored, type, current)) {
                return Optimize;
            }
        }
        IFileTag::LastOptimizedSize recorded;
        // With no recorded size there is no sign that the file has changed, so the tag stands.
        if (!tag->getLastOptimizedSize(recorded))
            return AlreadyOptimized;
        return sizeMatches(fileSize, recorded.size) ? AlreadyOptimized : Optimize;
    } catch (...) {
        return Optimize; // a tag that cannot be read is no tag
    }
}
