// Every registry-backed option of one settings context, as a snapshot: loaded when constructed,
// written back only by save(). The first construction of a context for a user (no context key
// yet) with a profile provider takes over the version-8 settings and the administrator's
// deployment, then saves. Used by the thread that built it; build a new object elsewhere.
#pragma once

#include <memory>
#include <string>

#include "settings/object/IDesktopSettings.h"
#include "settings/object/IDesktopSettingsUpdater.h"
#include "settings/object/SettingsContext.h"
#include "settings/store/FolderMRUList.h"
#include "settings/store/IPersistSettings.h"

class PPSettings : public IDesktopSettings, public IDesktopSettingsUpdater {
public:
    PPSettings(SettingsType type, std::shared_ptr<IProfileProvider> provider);
    explicit PPSettings(const SettingsContext& context);
    PPSettings(const PPSettings&) = delete;
    PPSettings& operator=(const PPSettings&) = delete;

    // IOptimizeSubSettings
    bool getOptimizePowerPoint() const override { return optimizePowerPoint_; }
    bool getOptimizeWord() const override { return optimizeWord_; }
    bool getOptimizeExcel() const override { return optimizeExcel_; }
    bool getOptimizeJPEG() const override { return optimizeJPEG_; }
    bool getOptimizePDF() const override { return optimizePDF_; }
    bool getOptimizePNG() const override { return optimizePNG_; }
    bool getOptimizeTIFF() const override { return optimizeTIFF_; }
    bool getOptimizeZip() const override { return optimizeZip_; }
    bool getReoptimizeOptimizedFiles() const override { return reoptimizeOptimizedFiles_; }
    unsigned int getOptimizeMinimumSize() const override { return static_cast<unsigned int>(optimizeMinimumSize_); }
    bool getOriginalDatetime() const override { return originalDatetime_; }

    // IDesktopSettings
    std::u16string getBatchDirectory() const override { return batchDirectory_; }
    bool getSingleFolder() const override { return singleFolder_; }
    bool getKeepOriginalFilenames() const override { return keepOriginalFilenames_; }
    std::u16string getModifier() const override { return modifier_; }
    std::u16string getModifierBackup() const override { return modifierBackup_; }
    bool getModifierAfter() const override { return modifierAfter_; }
    bool getModifierAfterBackup() const override { return modifierAfterBackup_; }
    bool getEnableLogging() const override { return enableLogging_; }
    void setOutputFinalizationMode(std::int32_t mode) override { outputFinalizationMode_ = mode; }
    std::int32_t getOutputFinalizationMode() const override { return outputFinalizationMode_; }
    bool getAskFlattenEO() const override { return askFlattenEO_; }
    bool getAskZipAttachments() const override { return askZipAttachments_; }
    bool getEnableZip() const override { return enableZip_; }
    std::int32_t getMinZippedEmailSize() const override { return minZippedEmailSize_; }
    std::int32_t getMinZippedEmailReduction() const override { return minZippedEmailReduction_; }
    bool getDisableEnhancedOutlookIntegration() const override { return disableEnhancedOutlookIntegration_; }
    std::u16string getSettingsProfile() const override { return settingsProfile_; }

    // IDesktopSettingsUpdater
    void setModifier(const std::u16string& value) override { modifier_ = value; }
    void setModifierBackup(const std::u16string& value) override { modifierBackup_ = value; }
    void setModifierAfterBackup(bool value) override { modifierAfterBackup_ = value; }
    void setModifierAfter(bool value) override { modifierAfter_ = value; }
    // Writes every value of the context to the current user's keys. A failure is only kept in
    // lastSaveError(): whether to tell the user is the program's decision.
    void save() override;
    // How the last save ended: the first failure among its writes (ERROR_DISK_FULL,
    // ERROR_ACCESS_DENIED, ERROR_BADDB for a settings file that is not one and is left as it is,
    // ...), ERROR_SUCCESS when every value was stored or nothing was saved yet.
    os::Win32Error lastSaveError() const { return lastSaveError_; }

    // The rest; no setter saves.
    SettingsType getSettingsType() const { return type_; }
    std::int32_t getAttachmentOptimization() const { return attachmentOptimization_; }
    void setOriginalDatetime(bool value) { originalDatetime_ = value; }
    void setKeepOriginalFilenames(bool value) { keepOriginalFilenames_ = value; }
    bool getOptimizationStatus() const { return optimizationStatus_; }
    void setOptimizationStatus(bool value) { optimizationStatus_ = value; }
    void setOptimizePowerPoint(bool value) { optimizePowerPoint_ = value; }
    void setOptimizeWord(bool value) { optimizeWord_ = value; }
    void setOptimizeExcel(bool value) { optimizeExcel_ = value; }
    void setOptimizeJPEG(bool value) { optimizeJPEG_ = value; }
    void setOptimizePNG(bool value) { optimizePNG_ = value; }
    void setOptimizePDF(bool value) { optimizePDF_ = value; }
    void setOptimizeTIFF(bool value) { optimizeTIFF_ = value; }
    void setOptimizeZip(bool value) { optimizeZip_ = value; }
    void setOptimizeMinimumSize(std::int32_t value) { optimizeMinimumSize_ = value; }
    void setReoptimizeOptimizedFiles(bool value) { reoptimizeOptimizedFiles_ = value; }
    void setSingleFolder(bool value) { singleFolder_ = value; }
    void setBatchDirectory(const std::u16string& value) { batchDirectory_ = value; }
    void setAskFlattenEO(bool value) { askFlattenEO_ = value; }
    void setAskZipAttachments(bool value) { askZipAttachments_ = value; }
    void setEnableZip(bool value) { enableZip_ = value; }
    bool getUseCustomZipFileExt() const { return useCustomZipFileExt_; }
    void setUseCustomZipFileExt(bool value) { useCustomZipFileExt_ = value; }
    std::int32_t getMinEmailSize() const { return minEmailSize_; }
    void setMinEmailSize(std::int32_t value) { minEmailSize_ = value; }
    void setMinZippedEmailSize(std::int32_t value) { minZippedEmailSize_ = value; }
    void setMinZippedEmailReduction(std::int32_t value) { minZippedEmailReduction_ = value; }
    std::u16string getCustomZipFileExt() const { return customZipFileExt_; }
    void setCustomZipFileExt(const std::u16string& value) { customZipFileExt_ = value; }
    void setSettingsProfile(const std::u16string& value) { settingsProfile_ = value; }
    // The shared list: changing it changes the settings.
    std::shared_ptr<FolderMRUList> getFolderMRUList() const { return folderMRUList_; }
    bool getSuppressReplaceWarning() const { return suppressReplaceWarning_; }
    void setSuppressReplaceWarning(bool value) { suppressReplaceWarning_ = value; }
    bool getSuppressProfilePrompt() const { return suppressProfilePrompt_; }
    void setSuppressProfilePrompt(bool value) { suppressProfilePrompt_ = value; }

    // The one output folder in force: the batch directory when "Single folder" is on and the
    // output mode is 0 or 1; otherwise empty.
    std::u16string getSingleFolderPath() const;

private:
    bool load();
    void writeValues();
    void runFirstUse(IProfileProvider& provider);

    std::int32_t attachmentOptimization_ = 0;
    std::u16string modifier_;
    std::u16string modifierBackup_;
    bool modifierAfter_ = true;
    bool modifierAfterBackup_ = true;
    bool enableLogging_ = false;
    bool originalDatetime_ = true;
    bool keepOriginalFilenames_ = true;
    std::int32_t outputFinalizationMode_;
    std::shared_ptr<IPersistSettings> store_;
    bool optimizationStatus_ = true;
    bool optimizePowerPoint_ = true;
    bool optimizeWord_ = true;
    bool optimizeExcel_ = true;
    bool optimizeJPEG_ = true;
    bool optimizePNG_ = true;
    bool optimizePDF_ = true;
    bool optimizeTIFF_ = true;
    bool optimizeZip_ = true;
    std::int32_t optimizeMinimumSize_;
    bool reoptimizeOptimizedFiles_ = false;
    bool singleFolder_ = false;
    std::u16string batchDirectory_;
    bool askFlattenEO_ = true;
    bool askZipAttachments_ = true;
    bool enableZip_ = false;
    bool useCustomZipFileExt_ = false;
    std::int32_t minEmailSize_ = 50;
    std::int32_t minZippedEmailSize_ = 1000;
    std::int32_t minZippedEmailReduction_ = 10;
    std::u16string customZipFileExt_ = u".piz";
    SettingsType type_;
    bool disableEnhancedOutlookIntegration_ = false;
    std::u16string settingsProfile_;
    std::shared_ptr<FolderMRUList> folderMRUList_;
    bool suppressReplaceWarning_ = false;
    bool suppressProfilePrompt_ = false;
    os::Win32Error lastSaveError_ = os::ERROR_SUCCESS_;
};

// Builds the Explorer and then the desktop settings once with the provider, so that the first
// start of this major version seeds both contexts.
void initialiseSettingsContexts(std::shared_ptr<IProfileProvider> provider);
