/*
 * Stores and fetches named settings in two registry keys: base_ on the root path and context_ on
 * the subkey chosen by a SettingsType. openForRead or openForWrite opens both keys, then one small
 * method per value picks the key, the value name and the encoding. Writers return nothing; their
 * failures gather in the two RegistryAccess objects until closeWrite reports one. Readers either
 * ask the user's key directly or go through readValue, which can fall back to, or be limited to,
 * the machine's key at contextPath_. Handles already held are kept by a new open, so close before
 * switching to another type.
 */
#include "settings/store/RegistryPersistSettings.h"

#include <utility>

#include "settings/constants/RegistryNames.h"

namespace {

// Both Outlook types share one subkey, and so share their stored values; a type without a case of
// its own uses entry 0.
std::u16string_view subkeyOf(SettingsType type) {
    switch (type) {
    case SettingsTypeOutlook:
    case SettingsTypeOutlookEnhancedIntegration:
        return contextSubkeys[1];
    case SettingsTypeNotes:
        return contextSubkeys[2];
    case SettingsTypeShell:
        return contextSubkeys[3];
    default:
        return contextSubkeys[0];
    }
}

} // namespace

// Inside a destructor these virtual calls run this class's own versions. The error from closeWrite
// is dropped here, so a caller who needs it calls closeWrite before destruction.
RegistryPersistSettings::~RegistryPersistSettings() {
    closeRead();
    closeWrite();
}

// Changes the path only, leaving open handles on the key they were opened for. The path is enough
// for MachineOnly reads, because readValue opens the machine's key from contextPath_ on its own;
// user reads need openForRead as well.
void RegistryPersistSettings::selectContext(SettingsType type) {
    contextPath_ = std::u16string(registryRootPath) + std::u16string(subkeyOf(type));
}

// Succeeds only with both keys open. If the subkey cannot be opened the base key is not tried, and
// closeRead then releases whatever handle is held, so a failed call leaves no half-open pair.
// contextPath_ keeps the new path even on failure, so lookups in the machine's key still work for
// this type.
bool RegistryPersistSettings::openForRead(SettingsType type) {
    selectContext(type);
    if (context_.openForRead(registry::RootKey::CurrentUser, contextPath_, false) &&
        base_.openForRead(registry::RootKey::CurrentUser, registryRootPath, false))
        return true;
    closeRead();
    return false;
}

bool RegistryPersistSettings::openForWrite(SettingsType type) {
    selectContext(type);
    if (context_.openForWrite(contextPath_) && base_.openForWrite(registryRootPath))
        return true;
    // closeWrite empties openError_ before its result is assigned back, so an error still waiting
    // from an earlier failed open is returned first and stays the one reported.
    openError_ = closeWrite();  // nothing is written; the next closeWrite answers why
    return false;
}

void RegistryPersistSettings::closeRead() {
    context_.closeRead();
    base_.closeRead();
}

os::Win32Error RegistryPersistSettings::closeWrite() {
    // All three sources are collected and cleared before any is examined; returning at the first
    // error would leave base_ open and its error waiting for the next session. The order of the
    // array sets the priority: results 0, 5, 87 for open, context and base answer 5.
    const os::Win32Error errors[] = {std::exchange(openError_, os::ERROR_SUCCESS_), context_.closeWrite(),
                                     base_.closeWrite()};
    for (const os::Win32Error e : errors)
        if (e != os::ERROR_SUCCESS_)
            return e;
    return os::ERROR_SUCCESS_;
}

bool RegistryPersistSettings::readValue(std::u16string_view name, std::string& bytes, ReadLocation location,
                                        const RegistryAccess& key) const {
    if (location != MachineOnly) {
        // A minimum of one byte makes a zero-length user value count as absent, so UserThenMachine
        // goes on to the machine's value. An empty text written by writeString still holds its
        // NUL, so it counts as present and hides the machine's text.
        if (key.readRaw(name, bytes, 1))
            return true;
        if (location == UserOnly)
            return false;
    }
    // The machine's value is always looked up at the context path, base-key values included.
    RegistryAccess machine;
    // The key is opened afresh for each lookup, so machine reads need no earlier openForRead and
    // follow the current contextPath_. A key that cannot be opened is treated like a missing
    // value: false, with bytes unchanged.
    if (!machine.openForRead(registry::RootKey::LocalMachine, contextPath_, true))
        return false;
    return machine.readRaw(name, bytes, 1);
}

bool RegistryPersistSettings::readBoolAt(std::u16string_view name, bool& value, ReadLocation location,
                                         const RegistryAccess& key) const {
    std::string bytes;
    if (!readValue(name, bytes, location, key))
        return false;
    value = bytes[0] != 0;
    return true;
}

bool RegistryPersistSettings::readDwordAt(std::u16string_view name, std::int32_t& value, ReadLocation location,
                                          const RegistryAccess& key) const {
    std::string bytes;
    // A user value of one to three bytes already satisfies readValue, so it ends the search: the
    // result is false and the machine's value is not consulted.
    if (!readValue(name, bytes, location, key) || bytes.size() < 4)
        return false;  // a DWORD shorter than four bytes is absent
    value = RegistryAccess::dwordFromBytes(bytes);
    return true;
}

bool RegistryPersistSettings::readStringAt(std::u16string_view name, std::u16string& value, ReadLocation location,
                                           const RegistryAccess& key) const {
    std::string bytes;
    if (!readValue(name, bytes, location, key))
        return false;
    value = RegistryAccess::textFromBytes(bytes);
    return true;
}

// Writers and readers, one per value, in the order of the interface.

void RegistryPersistSettings::writeModifierAfter(bool value) { base_.writeBool(regValueModifierAfter, value); }

// Writers ignore the bool they get back. A failed store is remembered inside base_ or context_ and
// surfaces in closeWrite; a call with no open key leaves no trace.
void RegistryPersistSettings::writeModifierAfterBackup(bool value) { base_.writeBool(regValueModifierAfterBackup, value); }

void RegistryPersistSettings::writeOriginalDatetime(bool value) { base_.writeBool(regValueOriginalDatetime, value); }

void RegistryPersistSettings::writeModifier(const std::u16string& value) { base_.writeString(regValueModifier, value); }

void RegistryPersistSettings::writeModifierBackup(const std::u16string& value) { base_.writeString(regValueModifierBackup, value); }

// Stored under the selected subkey, so each context can hold a different value. The subkey is the
// one context_ was opened on, even if selectContext has since changed contextPath_.
void RegistryPersistSettings::writeOptimizationStatus(bool value) { context_.writeBool(regValueOptimizationStatus, value); }

void RegistryPersistSettings::writeOptimizePowerPoint(bool value) { context_.writeBool(regValueOptimizePowerPoint, value); }

void RegistryPersistSettings::writeOptimizeWord(bool value) { context_.writeBool(regValueOptimizeWord, value); }

void RegistryPersistSettings::writeOptimizeExcel(bool value) { context_.writeBool(regValueOptimizeExcel, value); }

void RegistryPersistSettings::writeOptimizeJPEG(bool value) { context_.writeBool(regValueOptimizeJPEG, value); }

void RegistryPersistSettings::writeOptimizePNG(bool value) { context_.writeBool(regValueOptimizePNG, value); }

void RegistryPersistSettings::writeOptimizePDF(bool value) { context_.writeBool(regValueOptimizePDF, value); }

void RegistryPersistSettings::writeOptimizeTIFF(bool value) { context_.writeBool(regValueOptimizeTIFF, value); }

void RegistryPersistSettings::writeOptimizeZip(bool value) { context_.writeBool(regValueOptimizeZip, value); }

// Stored as given, without a range check; a negative number keeps its bit pattern and comes back
// negative from the reader.
void RegistryPersistSettings::writeOptimizeMinimumSize(std::int32_t value) { context_.writeDword(regValueOptimizeMinimumSize, value); }

void RegistryPersistSettings::writeReoptimizeOptimizedFiles(bool value) { context_.writeBool(regValueReoptimizeOptimizedFiles, value); }

void RegistryPersistSettings::writeSingleFolder(bool value) { context_.writeBool(regValueSingleFolder, value); }

void RegistryPersistSettings::writeBatchDirectory(const std::u16string& value) { context_.writeString(regValueBatchDirectory, value); }

void RegistryPersistSettings::writeOutputFinalizationMode(std::int32_t value) { context_.writeDword(regValueOutputFinalizationMode, value); }

void RegistryPersistSettings::writeAskFlattenEO(bool value) { context_.writeBool(regValueAskFlattenEO, value); }

void RegistryPersistSettings::writeAskZipAttachments(bool value) { context_.writeBool(regValueAskZipAttachments, value); }

void RegistryPersistSettings::writeEnableZip(bool value) { context_.writeBool(regValueEnableZip, value); }

void RegistryPersistSettings::writeUseCustomZipFileExt(bool value) { context_.writeBool(regValueUseCustomZipFileExt, value); }

void RegistryPersistSettings::writeMinEmailSize(std::int32_t value) { context_.writeDword(regValueMinEmailSize, value); }

void RegistryPersistSettings::writeMinZippedEmailSize(std::int32_t value) { context_.writeDword(regValueMinZippedEmailSize, value); }

void RegistryPersistSettings::writeMinZippedEmailReduction(std::int32_t value) { context_.writeDword(regValueMinZippedEmailReduction, value); }

void RegistryPersistSettings::writeCustomZipFileExt(const std::u16string& value) { context_.writeString(regValueCustomZipFileExt, value); }

void RegistryPersistSettings::writeSettingsProfile(const std::u16string& value) { context_.writeString(regValueSettingsProfile, value); }

// Kept in the base key, unlike the values just before it, and the user lookup in
// readKeepOriginalFilenames uses the same key; moving one without the other would lose the stored
// choice.
void RegistryPersistSettings::writeKeepOriginalFilenames(bool value) { base_.writeBool(regValueKeepOriginalFilenames, value); }

void RegistryPersistSettings::writeFolderMRUList(const std::shared_ptr<FolderMRUList>& list) {
    // A null list stores an empty list over the previous one instead of leaving it alone.
    base_.writeStringList(regValueFolderMRUList, list ? list->getFolders() : std::vector<std::u16string>());
}

void RegistryPersistSettings::writeSuppressReplaceWarning(bool value) { base_.writeBool(regValueSuppressReplaceWarning, value); }

void RegistryPersistSettings::writeSuppressProfilePrompt(bool value) { context_.writeBool(regValueSuppressProfilePrompt, value); }

// The caller's location picks the source: UserOnly stops at the open subkey, MachineOnly skips it,
// and UserThenMachine tries it first.
bool RegistryPersistSettings::readEnableCropping(bool& value, ReadLocation location) {
    return readBoolAt(regValueEnableCropping, value, location, context_);
}

// MachineOnly makes readValue pass over context_, which is handed in only to fill the parameter. A
// value stored in the user's key under this name has no effect here.
bool RegistryPersistSettings::readEnableJPEGOffice(bool& value) {
    return readBoolAt(regValueEnableJPEGOffice, value, MachineOnly, context_);
}

bool RegistryPersistSettings::readEnableJPEGPDF(bool& value) {
    return readBoolAt(regValueEnableJPEGPDF, value, MachineOnly, context_);
}

bool RegistryPersistSettings::readEnableQuantizationOffice(bool& value) {
    return readBoolAt(regValueEnableQuantizationOffice, value, MachineOnly, context_);
}

bool RegistryPersistSettings::readEnableResizingJPEG(bool& value, ReadLocation location) {
    return readBoolAt(regValueEnableResizingJPEG, value, location, context_);
}

bool RegistryPersistSettings::readEnableResizingOffice(bool& value, ReadLocation location) {
    return readBoolAt(regValueEnableResizingOffice, value, location, context_);
}

bool RegistryPersistSettings::readEnableResizingPDF(bool& value, ReadLocation location) {
    return readBoolAt(regValueEnableResizingPDF, value, location, context_);
}

// The bool maps to two of the locations: true reads the machine's key alone, false lets the user's
// value win over it. UserOnly can't be asked for through this form.
bool RegistryPersistSettings::readAttachmentOptimization(std::int32_t& value, bool machineOnly) {
    return readDwordAt(regValueAttachmentOptimization, value, machineOnly ? MachineOnly : UserThenMachine, context_);
}

// Asks the open subkey directly with no machine fallback, so it answers false while no read handle
// is held.
bool RegistryPersistSettings::readEnableLogging(bool& value) { return context_.readBool(regValueEnableLogging, value); }

bool RegistryPersistSettings::readModifierAfter(bool& value) { return base_.readBool(regValueModifierAfter, value); }

bool RegistryPersistSettings::readModifierAfterBackup(bool& value) { return base_.readBool(regValueModifierAfterBackup, value); }

bool RegistryPersistSettings::readOriginalDatetime(bool& value) { return base_.readBool(regValueOriginalDatetime, value); }

// No range is checked here, so a quality of -1 or 1000 is returned as stored and the caller has to
// deal with it.
bool RegistryPersistSettings::readJPEGQualityJPEG(std::int32_t& value, ReadLocation location) {
    return readDwordAt(regValueJPEGQualityJPEG, value, location, context_);
}

bool RegistryPersistSettings::readJPEGQualityOffice(std::int32_t& value, ReadLocation location) {
    return readDwordAt(regValueJPEGQualityOffice, value, location, context_);
}

bool RegistryPersistSettings::readJPEGQualityPDF(std::int32_t& value, ReadLocation location) {
    return readDwordAt(regValueJPEGQualityPDF, value, location, context_);
}

// Width and height are separate values, each with its own lookup: with UserThenMachine the width
// may come from the user and the height from the machine.
bool RegistryPersistSettings::readScreenWidthJPEG(std::int32_t& value, ReadLocation location) {
    return readDwordAt(regValueScreenWidthJPEG, value, location, context_);
}

bool RegistryPersistSettings::readScreenWidthOffice(std::int32_t& value, ReadLocation location) {
    return readDwordAt(regValueScreenWidthOffice, value, location, context_);
}

bool RegistryPersistSettings::readScreenWidthPDF(std::int32_t& value, ReadLocation location) {
    return readDwordAt(regValueScreenWidthPDF, value, location, context_);
}

bool RegistryPersistSettings::readScreenHeightJPEG(std::int32_t& value, ReadLocation location) {
    return readDwordAt(regValueScreenHeightJPEG, value, location, context_);
}

bool RegistryPersistSettings::readScreenHeightOffice(std::int32_t& value, ReadLocation location) {
    return readDwordAt(regValueScreenHeightOffice, value, location, context_);
}

bool RegistryPersistSettings::readScreenHeightPDF(std::int32_t& value, ReadLocation location) {
    return readDwordAt(regValueScreenHeightPDF, value, location, context_);
}

bool RegistryPersistSettings::readDeletePieceInfoMode(bool& value, ReadLocation location) {
    return readBoolAt(regValueDeletePieceInfoMode, value, location, context_);
}

bool RegistryPersistSettings::readSubsetEmbeddedFonts(bool& value, ReadLocation location) {
    return readBoolAt(regValueSubsetEmbeddedFonts, value, location, context_);
}

bool RegistryPersistSettings::readFlattenMode(bool& value, ReadLocation location) {
    return readBoolAt(regValueFlattenMode, value, location, context_);
}

// readString accepts a zero-length value and answers true with an empty text, whereas readStringAt
// treats such a value as absent.
bool RegistryPersistSettings::readModifier(std::u16string& value) { return base_.readString(regValueModifier, value); }

bool RegistryPersistSettings::readModifierBackup(std::u16string& value) { return base_.readString(regValueModifierBackup, value); }

bool RegistryPersistSettings::readOptimizationStatus(bool& value) { return context_.readBool(regValueOptimizationStatus, value); }

bool RegistryPersistSettings::readOptimizePowerPoint(bool& value) { return context_.readBool(regValueOptimizePowerPoint, value); }

bool RegistryPersistSettings::readOptimizeWord(bool& value) { return context_.readBool(regValueOptimizeWord, value); }

bool RegistryPersistSettings::readOptimizeExcel(bool& value) { return context_.readBool(regValueOptimizeExcel, value); }

bool RegistryPersistSettings::readOptimizeJPEG(bool& value) { return context_.readBool(regValueOptimizeJPEG, value); }

bool RegistryPersistSettings::readOptimizePNG(bool& value) { return context_.readBool(regValueOptimizePNG, value); }

bool RegistryPersistSettings::readOptimizePDF(bool& value) { return context_.readBool(regValueOptimizePDF, value); }

bool RegistryPersistSettings::readOptimizeTIFF(bool& value) { return context_.readBool(regValueOptimizeTIFF, value); }

bool RegistryPersistSettings::readOptimizeZip(bool& value) { return context_.readBool(regValueOptimizeZip, value); }

bool RegistryPersistSettings::readOptimizeMinimumSize(std::int32_t& value) { return context_.readDword(regValueOptimizeMinimumSize, value); }

bool RegistryPersistSettings::readReoptimizeOptimizedFiles(bool& value) { return context_.readBool(regValueReoptimizeOptimizedFiles, value); }

bool RegistryPersistSettings::readSingleFolder(bool& value) { return context_.readBool(regValueSingleFolder, value); }

bool RegistryPersistSettings::readBatchDirectory(std::u16string& value) { return context_.readString(regValueBatchDirectory, value); }

bool RegistryPersistSettings::readOutputFinalizationMode(std::int32_t& value, bool machineOnly) {
    return readDwordAt(regValueOutputFinalizationMode, value, machineOnly ? MachineOnly : UserThenMachine, context_);
}

bool RegistryPersistSettings::readPreserveJPEGMetadataJPEGs(bool& value, ReadLocation location) {
    return readBoolAt(regValuePreserveJPEGMetadataJPEGs, value, location, context_);
}

bool RegistryPersistSettings::readAskFlattenEO(bool& value, bool machineOnly) {
    return readBoolAt(regValueAskFlattenEO, value, machineOnly ? MachineOnly : UserThenMachine, context_);
}

bool RegistryPersistSettings::readAskZipAttachments(bool& value, bool machineOnly) {
    return readBoolAt(regValueAskZipAttachments, value, machineOnly ? MachineOnly : UserThenMachine, context_);
}

bool RegistryPersistSettings::readEnableZip(bool& value, bool machineOnly) {
    return readBoolAt(regValueEnableZip, value, machineOnly ? MachineOnly : UserThenMachine, context_);
}

bool RegistryPersistSettings::readUseCustomZipFileExt(bool& value) { return context_.readBool(regValueUseCustomZipFileExt, value); }

bool RegistryPersistSettings::readMinEmailSize(std::int32_t& value, bool machineOnly) {
    return readDwordAt(regValueMinEmailSize, value, machineOnly ? MachineOnly : UserThenMachine, context_);
}

bool RegistryPersistSettings::readMinZippedEmailSize(std::int32_t& value, bool machineOnly) {
    return readDwordAt(regValueMinZippedEmailSize, value, machineOnly ? MachineOnly : UserThenMachine, context_);
}

bool RegistryPersistSettings::readMinZippedEmailReduction(std::int32_t& value, bool machineOnly) {
    return readDwordAt(regValueMinZippedEmailReduction, value, machineOnly ? MachineOnly : UserThenMachine, context_);
}

bool RegistryPersistSettings::readCustomZipFileExt(std::u16string& value) { return context_.readString(regValueCustomZipFileExt, value); }

// Answers false when the machine's key or value is missing, which differs from true with value set
// to false; the caller has to keep the two apart.
bool RegistryPersistSettings::readDisableEnhancedOutlookIntegration(bool& value) {
    return readBoolAt(regValueDisableEnhancedOutlookIntegration, value, MachineOnly, context_);
}

bool RegistryPersistSettings::readSettingsProfile(std::u16string& value, ReadLocation location) {
    return readStringAt(regValueSettingsProfile, value, location, context_);
}

bool RegistryPersistSettings::readKeepOriginalFilenames(bool& value, bool machineOnly) {
    // The two lookups use different paths: for SettingsTypeOutlook the user's value comes from
    // registryRootPath, the machine's from that path followed by contextSubkeys[1].
    return readBoolAt(regValueKeepOriginalFilenames, value, machineOnly ? MachineOnly : UserThenMachine, base_);
}

bool RegistryPersistSettings::readFolderMRUList(const std::shared_ptr<FolderMRUList>& list) {
    std::vector<std::u16string> folders;
    // Both checks come before clear, so a null list or a missing value leaves the caller's entries
    // untouched. A stored empty list does succeed and empties it.
    if (!list || !base_.readStringList(regValueFolderMRUList, folders))
        return false;
    // Added from the last stored to the first, so that the first stored ends up in front.
    list->clear();
    // Stored A, B, C is added as C, B, A; forward order would turn the list round on each load and
    // save.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        list->add(*it);
    return true;
}

bool RegistryPersistSettings::readSuppressReplaceWarning(bool& value) { return base_.readBool(regValueSuppressReplaceWarning, value); }

// Read from the same subkey its writer uses; an answer for one context says nothing about another.
bool RegistryPersistSettings::readSuppressProfilePrompt(bool& value) { return context_.readBool(regValueSuppressProfilePrompt, value); }
