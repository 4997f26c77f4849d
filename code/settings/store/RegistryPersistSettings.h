// The value store over the registry tree "Software\Alderwyn\Trimora\9.0": values are written under
// HKEY_CURRENT_USER only; machine defaults and policies are read from HKEY_LOCAL_MACHINE at the
// context path. One thread at a time; each settings object owns its own store.
#pragma once

#include "settings/store/IPersistSettings.h"
#include "settings/store/RegistryAccess.h"

// Keeps two keys: context_ for the values that depend on the selected SettingsType and base_ for
// those shared by all types. A session runs openForRead, readers, closeRead, or openForWrite,
// writers, closeWrite; read and write handles are independent and may be open together.
class RegistryPersistSettings : public IPersistSettings {
public:
    ~RegistryPersistSettings() override;

    // Both registry keys must open for true. Call closeRead before asking for another type, since
    // held handles are not reopened.
    bool openForRead(SettingsType type) override;
    // On false the session is already closed, yet closeWrite is still to be called: it hands over
    // the reason and clears it.
    bool openForWrite(SettingsType type) override;
    void closeRead() override;
    // Answers one error at most, in the order open, context key, base key, then forgets all three;
    // a second call right after answers success.
    os::Win32Error closeWrite() override;
    void selectContext(SettingsType type) override;
    // The reference follows later selectContext and open calls; copy it to keep the current path.
    // Empty until the first of them.
    const std::u16string& contextPath() const { return contextPath_; }

    // Writers need a successful openForWrite. They return nothing, so a failed store is known only
    // from closeWrite, which covers the whole batch.
    void writeModifierAfter(bool value) override;
    void writeModifierAfterBackup(bool value) override;
    void writeOriginalDatetime(bool value) override;
    void writeModifier(const std::u16string& value) override;
    void writeModifierBackup(const std::u16string& value) override;
    void writeOptimizationStatus(bool value) override;
    void writeOptimizePowerPoint(bool value) override;
    void writeOptimizeWord(bool value) override;
    void writeOptimizeExcel(bool value) override;
    void writeOptimizeJPEG(bool value) override;
    void writeOptimizePNG(bool value) override;
    void writeOptimizePDF(bool value) override;
    void writeOptimizeTIFF(bool value) override;
    void writeOptimizeZip(bool value) override;
    void writeOptimizeMinimumSize(std::int32_t value) override;
    void writeReoptimizeOptimizedFiles(bool value) override;
    void writeSingleFolder(bool value) override;
    void writeBatchDirectory(const std::u16string& value) override;
    void writeOutputFinalizationMode(std::int32_t value) override;
    void writeAskFlattenEO(bool value) override;
    void writeAskZipAttachments(bool value) override;
    void writeEnableZip(bool value) override;
    void writeUseCustomZipFileExt(bool value) override;
    void writeMinEmailSize(std::int32_t value) override;
    void writeMinZippedEmailSize(std::int32_t value) override;
    void writeMinZippedEmailReduction(std::int32_t value) override;
    void writeCustomZipFileExt(const std::u16string& value) override;
    void writeSettingsProfile(const std::u16string& value) override;
    void writeKeepOriginalFilenames(bool value) override;
    // The stored order is the order getFolders returns, and readFolderMRUList rebuilds it front to
    // back; null is written as an empty list.
    void writeFolderMRUList(const std::shared_ptr<FolderMRUList>& list) override;
    void writeSuppressReplaceWarning(bool value) override;
    void writeSuppressProfilePrompt(bool value) override;

    // Readers answer false and leave value unchanged when nothing usable is found, so a caller may
    // preload its default.
    bool readEnableCropping(bool& value, ReadLocation location) override;
    // Without a location parameter a reader has a fixed source: the machine's key for this one,
    // the user's key for others such as readEnableLogging.
    bool readEnableJPEGOffice(bool& value) override;
    bool readEnableJPEGPDF(bool& value) override;
    bool readEnableQuantizationOffice(bool& value) override;
    bool readEnableResizingJPEG(bool& value, ReadLocation location) override;
    bool readEnableResizingOffice(bool& value, ReadLocation location) override;
    bool readEnableResizingPDF(bool& value, ReadLocation location) override;
    bool readAttachmentOptimization(std::int32_t& value, bool machineOnly) override;
    bool readEnableLogging(bool& value) override;
    bool readModifierAfter(bool& value) override;
    bool readModifierAfterBackup(bool& value) override;
    bool readOriginalDatetime(bool& value) override;
    bool readJPEGQualityJPEG(std::int32_t& value, ReadLocation location) override;
    bool readJPEGQualityOffice(std::int32_t& value, ReadLocation location) override;
    bool readJPEGQualityPDF(std::int32_t& value, ReadLocation location) override;
    bool readScreenWidthJPEG(std::int32_t& value, ReadLocation location) override;
    bool readScreenWidthOffice(std::int32_t& value, ReadLocation location) override;
    bool readScreenWidthPDF(std::int32_t& value, ReadLocation location) override;
    bool readScreenHeightJPEG(std::int32_t& value, ReadLocation location) override;
    bool readScreenHeightOffice(std::int32_t& value, ReadLocation location) override;
    bool readScreenHeightPDF(std::int32_t& value, ReadLocation location) override;
    bool readDeletePieceInfoMode(bool& value, ReadLocation location) override;
    bool readSubsetEmbeddedFonts(bool& value, ReadLocation location) override;
    bool readFlattenMode(bool& value, ReadLocation location) override;
    bool readModifier(std::u16string& value) override;
    bool readModifierBackup(std::u16string& value) override;
    bool readOptimizationStatus(bool& value) override;
    bool readOptimizePowerPoint(bool& value) override;
    bool readOptimizeWord(bool& value) override;
    bool readOptimizeExcel(bool& value) override;
    bool readOptimizeJPEG(bool& value) override;
    bool readOptimizePNG(bool& value) override;
    bool readOptimizePDF(bool& value) override;
    bool readOptimizeTIFF(bool& value) override;
    bool readOptimizeZip(bool& value) override;
    bool readOptimizeMinimumSize(std::int32_t& value) override;
    bool readReoptimizeOptimizedFiles(bool& value) override;
    bool readSingleFolder(bool& value) override;
    bool readBatchDirectory(std::u16string& value) override;
    // machineOnly true ignores what writeOutputFinalizationMode stored and answers from the
    // machine's key.
    bool readOutputFinalizationMode(std::int32_t& value, bool machineOnly) override;
    bool readPreserveJPEGMetadataJPEGs(bool& value, ReadLocation location) override;
    bool readAskFlattenEO(bool& value, bool machineOnly) override;
    bool readAskZipAttachments(bool& value, bool machineOnly) override;
    bool readEnableZip(bool& value, bool machineOnly) override;
    bool readUseCustomZipFileExt(bool& value) override;
    bool readMinEmailSize(std::int32_t& value, bool machineOnly) override;
    bool readMinZippedEmailSize(std::int32_t& value, bool machineOnly) override;
    bool readMinZippedEmailReduction(std::int32_t& value, bool machineOnly) override;
    bool readCustomZipFileExt(std::u16string& value) override;
    bool readDisableEnhancedOutlookIntegration(bool& value) override;
    bool readSettingsProfile(std::u16string& value, ReadLocation location) override;
    bool readKeepOriginalFilenames(bool& value, bool machineOnly) override;
    // The list object is changed in place: emptied and refilled on true, untouched on false.
    bool readFolderMRUList(const std::shared_ptr<FolderMRUList>& list) override;
    bool readSuppressReplaceWarning(bool& value) override;
    bool readSuppressProfilePrompt(bool& value) override;

private:
    // The common path of the readers with a location: at least one byte, from the user's key
    // (unless MachineOnly) and then, for the machine locations, from HKEY_LOCAL_MACHINE at the
    // context path, also for values of the base key.
    bool readValue(std::u16string_view name, std::string& bytes, ReadLocation location, const RegistryAccess& key) const;
    // These three decode what readValue finds; key is the user's key to try, context_ or base_,
    // and is not touched for MachineOnly.
    bool readBoolAt(std::u16string_view name, bool& value, ReadLocation location, const RegistryAccess& key) const;
    bool readDwordAt(std::u16string_view name, std::int32_t& value, ReadLocation location, const RegistryAccess& key) const;
    bool readStringAt(std::u16string_view name, std::u16string& value, ReadLocation location, const RegistryAccess& key) const;

    // On contextPath_ as it stood when the handle was opened.
    RegistryAccess context_;
    // On registryRootPath, whatever the type.
    RegistryAccess base_;
    // Root path plus subkey; also where machine values are looked up, so it has to be set by
    // selectContext or an open call before such a read.
    std::u16string contextPath_;
    // Held apart from the errors inside context_ and base_, because closeWrite has already cleared
    // those while the failed open was being wound up.
    os::Win32Error openError_ = os::ERROR_SUCCESS_;  // of a failed openForWrite, until closeWrite
};
