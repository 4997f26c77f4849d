// The value store of the settings: one writer and one reader per registry value. Writers do
// nothing unless the value's key is open for writing; readers change their out parameter only
// when they return true. Nothing here throws; a write that fails is answered by closeWrite.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/Win32Error.h"
#include "settings/constants/SettingsType.h"
#include "settings/store/FolderMRUList.h"

// Where a reader looks for a value. Any other number means UserThenMachine.
enum ReadLocation : std::int32_t {
    UserOnly = 0,         // the current user's key, nothing else
    MachineOnly = 1,      // HKEY_LOCAL_MACHINE at the context path only
    UserThenMachine = 2,  // the current user's key, else the machine's context key
};

class IPersistSettings {
public:
    virtual ~IPersistSettings() = default;

    // Select the context, then open its key and the base key; true only when both are open.
    virtual bool openForRead(SettingsType type) = 0;
    virtual bool openForWrite(SettingsType type) = 0;
    virtual void closeRead() = 0;
    // The first failure of the last openForWrite and the writes since (ERROR_SUCCESS when every
    // value was stored).
    virtual os::Win32Error closeWrite() = 0;
    // Context path = root path + the type's subkey (desktop for any type outside 1 to 4).
    virtual void selectContext(SettingsType type) = 0;

    virtual void writeModifierAfter(bool value) = 0;
    virtual void writeModifierAfterBackup(bool value) = 0;
    virtual void writeOriginalDatetime(bool value) = 0;
    virtual void writeModifier(const std::u16string& value) = 0;
    virtual void writeModifierBackup(const std::u16string& value) = 0;
    virtual void writeOptimizationStatus(bool value) = 0;
    virtual void writeOptimizePowerPoint(bool value) = 0;
    virtual void writeOptimizeWord(bool value) = 0;
    virtual void writeOptimizeExcel(bool value) = 0;
    virtual void writeOptimizeJPEG(bool value) = 0;
    virtual void writeOptimizePNG(bool value) = 0;
    virtual void writeOptimizePDF(bool value) = 0;
    virtual void writeOptimizeTIFF(bool value) = 0;
    virtual void writeOptimizeZip(bool value) = 0;
    virtual void writeOptimizeMinimumSize(std::int32_t value) = 0;
    virtual void writeReoptimizeOptimizedFiles(bool value) = 0;
    virtual void writeSingleFolder(bool value) = 0;
    virtual void writeBatchDirectory(const std::u16string& value) = 0;
    virtual void writeOutputFinalizationMode(std::int32_t value) = 0;
    virtual void writeAskFlattenEO(bool value) = 0;
    virtual void writeAskZipAttachments(bool value) = 0;
    virtual void writeEnableZip(bool value) = 0;
    virtual void writeUseCustomZipFileExt(bool value) = 0;
    virtual void writeMinEmailSize(std::int32_t value) = 0;
    virtual void writeMinZippedEmailSize(std::int32_t value) = 0;
    virtual void writeMinZippedEmailReduction(std::int32_t value) = 0;
    virtual void writeCustomZipFileExt(const std::u16string& value) = 0;
    virtual void writeSettingsProfile(const std::u16string& value) = 0;
    virtual void writeKeepOriginalFilenames(bool value) = 0;
    virtual void writeFolderMRUList(const std::shared_ptr<FolderMRUList>& list) = 0;
    virtual void writeSuppressReplaceWarning(bool value) = 0;
    virtual void writeSuppressProfilePrompt(bool value) = 0;

    // Readers: without a location the current user's key only, except the machine-only values
    // ("Enable JPEG (Office)", "Enable JPEG (PDF)", "Enable quantization (Office)", "Disable
    // enhanced Outlook integration"); machineOnly false means user, then machine.
    virtual bool readEnableCropping(bool& value, ReadLocation location) = 0;
    virtual bool readEnableJPEGOffice(bool& value) = 0;
    virtual bool readEnableJPEGPDF(bool& value) = 0;
    virtual bool readEnableQuantizationOffice(bool& value) = 0;
    virtual bool readEnableResizingJPEG(bool& value, ReadLocation location) = 0;
    virtual bool readEnableResizingOffice(bool& value, ReadLocation location) = 0;
    virtual bool readEnableResizingPDF(bool& value, ReadLocation location) = 0;
    virtual bool readAttachmentOptimization(std::int32_t& value, bool machineOnly) = 0;
    virtual bool readEnableLogging(bool& value) = 0;
    virtual bool readModifierAfter(bool& value) = 0;
    virtual bool readModifierAfterBackup(bool& value) = 0;
    virtual bool readOriginalDatetime(bool& value) = 0;
    virtual bool readJPEGQualityJPEG(std::int32_t& value, ReadLocation location) = 0;
    virtual bool readJPEGQualityOffice(std::int32_t& value, ReadLocation location) = 0;
    virtual bool readJPEGQualityPDF(std::int32_t& value, ReadLocation location) = 0;
    virtual bool readScreenWidthJPEG(std::int32_t& value, ReadLocation location) = 0;
    virtual bool readScreenWidthOffice(std::int32_t& value, ReadLocation location) = 0;
    virtual bool readScreenWidthPDF(std::int32_t& value, ReadLocation location) = 0;
    virtual bool readScreenHeightJPEG(std::int32_t& value, ReadLocation location) = 0;
    virtual bool readScreenHeightOffice(std::int32_t& value, ReadLocation location) = 0;
    virtual bool readScreenHeightPDF(std::int32_t& value, ReadLocation location) = 0;
    virtual bool readDeletePieceInfoMode(bool& value, ReadLocation location) = 0;
    virtual bool readSubsetEmbeddedFonts(bool& value, ReadLocation location) = 0;
    virtual bool readFlattenMode(bool& value, ReadLocation location) = 0;
    virtual bool readModifier(std::u16string& value) = 0;
    virtual bool readModifierBackup(std::u16string& value) = 0;
    virtual bool readOptimizationStatus(bool& value) = 0;
    virtual bool readOptimizePowerPoint(bool& value) = 0;
    virtual bool readOptimizeWord(bool& value) = 0;
    virtual bool readOptimizeExcel(bool& value) = 0;
    virtual bool readOptimizeJPEG(bool& value) = 0;
    virtual bool readOptimizePNG(bool& value) = 0;
    virtual bool readOptimizePDF(bool& value) = 0;
    virtual bool readOptimizeTIFF(bool& value) = 0;
    virtual bool readOptimizeZip(bool& value) = 0;
    virtual bool readOptimizeMinimumSize(std::int32_t& value) = 0;
    virtual bool readReoptimizeOptimizedFiles(bool& value) = 0;
    virtual bool readSingleFolder(bool& value) = 0;
    virtual bool readBatchDirectory(std::u16string& value) = 0;
    virtual bool readOutputFinalizationMode(std::int32_t& value, bool machineOnly) = 0;
    virtual bool readPreserveJPEGMetadataJPEGs(bool& value, ReadLocation location) = 0;
    virtual bool readAskFlattenEO(bool& value, bool machineOnly) = 0;
    virtual bool readAskZipAttachments(bool& value, bool machineOnly) = 0;
    virtual bool readEnableZip(bool& value, bool machineOnly) = 0;
    virtual bool readUseCustomZipFileExt(bool& value) = 0;
    virtual bool readMinEmailSize(std::int32_t& value, bool machineOnly) = 0;
    virtual bool readMinZippedEmailSize(std::int32_t& value, bool machineOnly) = 0;
    virtual bool readMinZippedEmailReduction(std::int32_t& value, bool machineOnly) = 0;
    virtual bool readCustomZipFileExt(std::u16string& value) = 0;
    virtual bool readDisableEnhancedOutlookIntegration(bool& value) = 0;
    virtual bool readSettingsProfile(std::u16string& value, ReadLocation location) = 0;
    virtual bool readKeepOriginalFilenames(bool& value, bool machineOnly) = 0;
    virtual bool readFolderMRUList(const std::shared_ptr<FolderMRUList>& list) = 0;
    virtual bool readSuppressReplaceWarning(bool& value) = 0;
    virtual bool readSuppressProfilePrompt(bool& value) = 0;
};
