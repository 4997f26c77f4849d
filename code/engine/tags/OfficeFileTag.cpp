/*
 * Picks the tag class from the file's first bytes and writes the tag once an optimisation is done.
 * Settings are put into the tag object first, then the version, and then the size is written in
 * repeated passes, because storing the tag can itself change the size being stored.
 */
#include "engine/tags/OfficeFileTag.h"

#include "engine/settings/ISettings.h"
#include "engine/settings/NoOXMLCroppingFlatteningAdapter.h"
#include "engine/tags/FileTagOLE.h"
#include "engine/tags/FileTagOOXML.h"
#include "platform/olestorage/Storage.h"
#include "platform/os/Files.h"

namespace {

constexpr int kWordOpenXML = 5;
constexpr int kExcelOpenXML = 6;
constexpr int kPasses = 3;

IFileTag::SettingsInfo settingsRecord(const ISettings& s) {
    IFileTag::SettingsInfo info;
    info.allowJPEGConversion = s.allowJPEGConversion();
    info.allowResizing = s.allowResizing();
    info.deleteCroppedAreas = s.deleteCroppedAreas();
    info.flattenEmbeddedObjects = s.flattenEmbeddedObjects();
    info.jpegQualityLevel = s.jpegQualityLevel();
    info.screenWidth = s.screenWidth();
    info.screenHeight = s.screenHeight();
    info.documentDotsPerInch = s.documentDotsPerInch();
    return info;
}

} // namespace

std::shared_ptr<IFileTag> createFileTag(const std::u16string& path) {
    if (olestorage::hasStorageSignature(path))
        return std::make_shared<FileTagOLE>(path);
    return std::make_shared<FileTagOOXML>(path);
}

std::int64_t getFileSize(const std::u16string& path) {
    os::FileInfo info;
    if (os::fileInfo(path, info) != os::ERROR_SUCCESS_ || info.isDirectory)
        return 0;
    return info.size;
}

bool writeTagVersionAndSize(const std::u16string& path, bool serverEdition, IFileTag& tag) {
    tag.setVersionInfo(IFileTag::VersionInfo{9, 1, 4, serverEdition});
    // The size is measured before the write and compared after it. If a 1000-byte file grows to
    // 1500 in the first pass, the recorded 1000 is wrong; the second pass records 1500, and if the
    // size stays at 1500 the answer is true.
    for (int pass = 0; pass < kPasses; ++pass) {
        std::int64_t before = getFileSize(path);
        tag.setLastOptimizedSize(IFileTag::LastOptimizedSize{before});
        tag.write();
        if (getFileSize(path) == before)
            return true;
    }
    return false;
}

bool writeOfficeFileTag(const std::u16string& path, int detectedType, const ISettings* settings, bool serverEdition) {
    std::shared_ptr<IFileTag> tag = createFileTag(path);
    if (settings) {
        // Set before the size passes, so that the size recorded is the size with the settings in.
        bool openXmlWordOrExcel = (detectedType == kWordOpenXML || detectedType == kExcelOpenXML) &&
                                  dynamic_cast<FileTagOOXML*>(tag.get()) != nullptr;
        NoOXMLCroppingFlatteningAdapter noCropping(settings);
        tag->setSettingsInfo(settingsRecord(openXmlWordOrExcel ? noCropping : *settings));
    }
    return writeTagVersionAndSize(path, serverEdition, *tag);
}
