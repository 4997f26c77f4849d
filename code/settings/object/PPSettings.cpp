/*
 * Fills a settings snapshot from the registry store and writes it back, using the context type to
 * decide which groups of values take part. Construction sets defaults, then tries to load; if the
 * context cannot be opened and a profile provider was given, first use runs instead. That path
 * layers the version-8 values, the administrator's values and a deployed profile over the
 * defaults, in that order, and ends with a save. Reading and writing follow the same grouping, so
 * a new persistent value normally needs a line in both.
 */
#include "settings/object/PPSettings.h"

#include "settings/constants/DefaultModifiers.h"
#include "settings/constants/StringResources.h"
#include "settings/object/PPSettingsMigratorV8.h"
#include "settings/object/SettingsReaderForDeployment.h"
#include "settings/store/RegistryPersistSettings.h"

namespace {

bool isFileContext(SettingsType t) { return t == SettingsTypeDesktop || t == SettingsTypeShell; }
bool isOutlookContext(SettingsType t) { return t == SettingsTypeOutlook || t == SettingsTypeOutlookEnhancedIntegration; }
// File and e-mail contexts do not overlap. Outlook contexts are also e-mail contexts, so they
// handle both the Outlook group and the e-mail group; Notes handles the latter alone.
bool isEmailContext(SettingsType t) { return isOutlookContext(t) || t == SettingsTypeNotes; }

} // namespace

// The defaults that depend on the context test the parameter, not type_: members are initialised
// in declaration order, and type_ is declared after both of them, so it would still be unset. A
// desktop context starts with mode 1 and minimum size 0, Notes with mode 0 and minimum size 200.
PPSettings::PPSettings(SettingsType type, std::shared_ptr<IProfileProvider> provider)
    : modifier_(defaultCopyModifier()), modifierBackup_(defaultBackupModifier()),
      outputFinalizationMode_(type == SettingsTypeDesktop ? 1 : 0), store_(std::make_shared<RegistryPersistSettings>()),
      // Notes (and any unknown type) skips small e-mails by default.
      optimizeMinimumSize_(type == SettingsTypeDesktop || type == SettingsTypeOutlook ||
                                   type == SettingsTypeOutlookEnhancedIntegration || type == SettingsTypeShell
                               ? 0
                               : 200),
      type_(type), folderMRUList_(std::make_shared<FolderMRUList>()) {
    // Without a provider a context that cannot be opened simply keeps its defaults, and nothing is
    // saved.
    if (!load() && provider)
        runFirstUse(*provider);
}

PPSettings::PPSettings(const SettingsContext& context) : PPSettings(context.type, context.provider) {}

// Mode 2 replaces the originals where they are, so a stored batch directory is ignored: with
// "Single folder" on and mode 2 the result is empty, with mode 1 it is the batch directory.
std::u16string PPSettings::getSingleFolderPath() const {
    if (singleFolder_ && (outputFinalizationMode_ == 0 || outputFinalizationMode_ == 1))
        return batchDirectory_;
    return {};
}

// Returns false before touching any member, which leaves the defaults intact for first use to
// build on.
bool PPSettings::load() {
    IPersistSettings& s = *store_;
    if (!s.openForRead(type_))
        return false;
    s.readSettingsProfile(settingsProfile_, UserOnly);
    s.readEnableLogging(enableLogging_);
    // The false here asks for the ordinary value; first use passes true to the same functions to
    // get the administrator's.
    s.readAttachmentOptimization(attachmentOptimization_, false);
    if (isFileContext(type_)) {
        s.readModifierAfter(modifierAfter_);
        s.readModifier(modifier_);
        s.readOriginalDatetime(originalDatetime_);
        s.readKeepOriginalFilenames(keepOriginalFilenames_, false);
        s.readModifierBackup(modifierBackup_);
        s.readModifierAfterBackup(modifierAfterBackup_);
        s.readFolderMRUList(folderMRUList_);
        s.readSuppressReplaceWarning(suppressReplaceWarning_);
        s.readOutputFinalizationMode(outputFinalizationMode_, false);
        s.readSingleFolder(singleFolder_);
        s.readBatchDirectory(batchDirectory_);
        if (type_ == SettingsTypeShell)
            s.readSuppressProfilePrompt(suppressProfilePrompt_);
    }
    if (isOutlookContext(type_)) {
        s.readAskFlattenEO(askFlattenEO_, false);
        s.readAskZipAttachments(askZipAttachments_, false);
        s.readEnableZip(enableZip_, false);
        s.readUseCustomZipFileExt(useCustomZipFileExt_);
        s.readMinZippedEmailSize(minZippedEmailSize_, false);
        s.readMinZippedEmailReduction(minZippedEmailReduction_, false);
        s.readCustomZipFileExt(customZipFileExt_);
        s.readDisableEnhancedOutlookIntegration(disableEnhancedOutlookIntegration_);
    }
    // File contexts skip this group, so their getters report the constructor's values, with every
    // file type selected and minimum size 0, unless a setter changes them.
    if (isEmailContext(type_)) {
        s.readOptimizeMinimumSize(optimizeMinimumSize_);
        s.readReoptimizeOptimizedFiles(reoptimizeOptimizedFiles_);
        s.readMinEmailSize(minEmailSize_, false);
        s.readOptimizationStatus(optimizationStatus_);
        s.readOptimizePowerPoint(optimizePowerPoint_);
        s.readOptimizeWord(optimizeWord_);
        s.readOptimizeExcel(optimizeExcel_);
        s.readOptimizeJPEG(optimizeJPEG_);
        s.readOptimizePNG(optimizePNG_);
        s.readOptimizePDF(optimizePDF_);
        s.readOptimizeTIFF(optimizeTIFF_);
        s.readOptimizeZip(optimizeZip_);
    }
    s.closeRead();
    return true;
}

// closeWrite() is called even when opening failed, so each save replaces the error of the previous
// one.
void PPSettings::save() {
    IPersistSettings& s = *store_;
    if (s.openForWrite(type_))
        writeValues();
    lastSaveError_ = s.closeWrite();
}

// Logging, attachment optimisation and the switch that disables enhanced Outlook integration are
// loaded but deliberately absent here: this class offers no setters for them, and saving leaves
// their stored values alone.
void PPSettings::writeValues() {
    IPersistSettings& s = *store_;
    s.writeSettingsProfile(settingsProfile_);
    if (isFileContext(type_)) {
        s.writeModifierAfter(modifierAfter_);
        s.writeModifier(modifier_);
        s.writeOriginalDatetime(originalDatetime_);
        s.writeKeepOriginalFilenames(keepOriginalFilenames_);
        s.writeModifierBackup(modifierBackup_);
        s.writeModifierAfterBackup(modifierAfterBackup_);
        s.writeFolderMRUList(folderMRUList_);
        s.writeSuppressReplaceWarning(suppressReplaceWarning_);
        s.writeOutputFinalizationMode(outputFinalizationMode_);
        s.writeSingleFolder(singleFolder_);
        s.writeBatchDirectory(batchDirectory_);
        if (type_ == SettingsTypeShell)
            s.writeSuppressProfilePrompt(suppressProfilePrompt_);
    }
    if (isOutlookContext(type_)) {
        s.writeAskFlattenEO(askFlattenEO_);
        s.writeAskZipAttachments(askZipAttachments_);
        s.writeEnableZip(enableZip_);
        s.writeUseCustomZipFileExt(useCustomZipFileExt_);
        s.writeMinZippedEmailSize(minZippedEmailSize_);
        s.writeMinZippedEmailReduction(minZippedEmailReduction_);
        s.writeCustomZipFileExt(customZipFileExt_);
    }
    if (isEmailContext(type_)) {
        s.writeOptimizeMinimumSize(optimizeMinimumSize_);
        s.writeReoptimizeOptimizedFiles(reoptimizeOptimizedFiles_);
        s.writeMinEmailSize(minEmailSize_);
        s.writeOptimizationStatus(optimizationStatus_);
        s.writeOptimizePowerPoint(optimizePowerPoint_);
        s.writeOptimizeWord(optimizeWord_);
        s.writeOptimizeExcel(optimizeExcel_);
        s.writeOptimizeJPEG(optimizeJPEG_);
        s.writeOptimizePNG(optimizePNG_);
        s.writeOptimizePDF(optimizePDF_);
        s.writeOptimizeTIFF(optimizeTIFF_);
        s.writeOptimizeZip(optimizeZip_);
    }
}

// Order matters: migration comes first so that the administrator's values read afterwards can
// override the user's old ones. The migrator's result is ignored, because a user without version-8
// settings still needs the rest.
void PPSettings::runFirstUse(IProfileProvider& provider) {
    PPSettingsMigratorV8().migrate(*this, type_);

    // The administrator's values, for every context; those this context does not save are
    // simply never written.
    IPersistSettings& s = *store_;
    s.readAttachmentOptimization(attachmentOptimization_, true);
    s.readAskFlattenEO(askFlattenEO_, true);
    s.readMinEmailSize(minEmailSize_, true);
    s.readEnableZip(enableZip_, true);
    s.readMinZippedEmailSize(minZippedEmailSize_, true);
    s.readMinZippedEmailReduction(minZippedEmailReduction_, true);
    s.readAskZipAttachments(askZipAttachments_, true);
    s.readOutputFinalizationMode(outputFinalizationMode_, true);
    s.readDisableEnhancedOutlookIntegration(disableEnhancedOutlookIntegration_);

    // Kept because the next read may overwrite the user's migrated profile name, which must come
    // back if no profile gets deployed.
    const std::u16string before = settingsProfile_;
    s.readSettingsProfile(settingsProfile_, MachineOnly);
    {
        SettingsReaderForDeployment reader(type_);
        // A machine profile named "Office" yields "Office", a blank and the deployed suffix; an
        // empty name yields the standard deployed profile name. The name is adopted only if the
        // profile was really created.
        const std::u16string name = settingsProfile_.empty()
                                        ? loadString(IDS_DEPLOYED_PROFILE)
                                        : settingsProfile_ + u" " + loadString(IDS_DEPLOYED_SUFFIX);
        // A machine "Settings profile" without deployed picture values changes nothing.
        settingsProfile_ = reader.createDeployedProfile(name, provider) ? name : before;
    }
    // Needed even where the migrator has already saved, since the administrator's values and the
    // profile name were set after that.
    save();
}

// The constructors do all the work, so each object is dropped at once. Contexts that already exist
// are merely loaded, and a null provider means nothing is seeded.
void initialiseSettingsContexts(std::shared_ptr<IProfileProvider> provider) {
    { PPSettings shell(SettingsTypeShell, provider); }
    { PPSettings desktop(SettingsTypeDesktop, provider); }
}
