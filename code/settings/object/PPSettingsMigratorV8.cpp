/*
 * Carries version-8 values from the current user's registry into a settings object through its
 * setters. The context type selects one routine, which opens the matching version-8 key and copies
 * only the values it can read, so the others keep what the object already held. The two e-mail
 * routines share a common set of values. The desktop routine also has to merge two old output
 * folders into one, and it saves its result itself.
 */
#include "settings/object/PPSettingsMigratorV8.h"

#include "settings/constants/RegistryNames.h"
#include "settings/object/PPSettings.h"
#include "settings/store/RegistryAccess.h"

namespace {

// "Software\Alderwyn\Trimora\8.0" followed by the context's subkey.
std::u16string version8KeyPath(std::u16string_view subkey) {
    // Cuts the current version off the root at its last backslash and puts 8.0 in its place: a
    // root ending in "\9.0" with the subkey "\Shell" ends in "\8.0\Shell". Subkeys bring their own
    // leading backslash.
    const std::u16string_view root = registryRootPath;
    return std::u16string(root.substr(0, root.find_last_of(u'\\'))) + u"\\8.0" + std::u16string(subkey);
}


// Values are read into locals and handed on only after a successful read, so a missing one cannot
// overwrite a default.
void migrateEmailValues(const RegistryAccess& v8, PPSettings& s) {
    std::u16string text;
    std::int32_t number = 0;
    bool flag = false;
    if (v8.readString(regValueSettingsProfile, text))
        s.setSettingsProfile(text);
    if (v8.readDword(regValueOptimizeMinimumSize, number))
        s.setOptimizeMinimumSize(number);
    if (v8.readDword(regValueMinEmailSize, number))
        s.setMinEmailSize(number);
    // Pairs each value name with the setter it feeds, so that one loop handles all the flags; a
    // further flag needs only a row here.
    const std::pair<std::u16string_view, void (PPSettings::*)(bool)> flags[] = {
        {regValueReoptimizeOptimizedFiles, &PPSettings::setReoptimizeOptimizedFiles},
        {regValueOptimizationStatus, &PPSettings::setOptimizationStatus},
        {regValueOptimizePowerPoint, &PPSettings::setOptimizePowerPoint},
        {regValueOptimizeWord, &PPSettings::setOptimizeWord},
        {regValueOptimizeExcel, &PPSettings::setOptimizeExcel},
        {regValueOptimizeJPEG, &PPSettings::setOptimizeJPEG},
        {regValueOptimizePNG, &PPSettings::setOptimizePNG},
        {regValueOptimizePDF, &PPSettings::setOptimizePDF},
        {regValueOptimizeTIFF, &PPSettings::setOptimizeTIFF},
        {regValueOptimizeZip, &PPSettings::setOptimizeZip},
    };
    for (const auto& [name, set] : flags)
        if (v8.readBool(name, flag))
            (s.*set)(flag);
}

bool migrateDesktop(PPSettings& s) {
    RegistryAccess v8;
    if (!v8.openForRead(registry::RootKey::CurrentUser, version8KeyPath(contextSubkeys[0]), false))
        return false;
    std::int32_t number = 0;
    bool flag = false;
    std::u16string text;
    // Must come before the folder handling below, which branches on the resulting mode. If the old
    // key has no mode, the desktop default 1 applies.
    if (v8.readDword(regValueOutputFinalizationMode, number))
        s.setOutputFinalizationMode(number);
    if (v8.readString(regValueSettingsProfile, text))
        s.setSettingsProfile(text);
    if (v8.readBool(regValueKeepOriginalFilenames, flag))
        s.setKeepOriginalFilenames(flag);
    if (v8.readString(regValueModifier, text))
        s.setModifier(text);
    if (v8.readString(regValueModifierBackup, text))
        s.setModifierBackup(text);
    if (v8.readBool(regValueModifierAfter, flag))
        s.setModifierAfter(flag);
    if (v8.readBool(regValueModifierAfterBackup, flag))
        s.setModifierAfterBackup(flag);
    if (v8.readBool(regValueOriginalDatetime, flag))
        s.setOriginalDatetime(flag);

    // Version 8 kept separate folders for copies and for backups, while the new settings hold one.
    // Mode 1 takes the batch folder and its flag, mode 0 the backup pair, and mode 2 sets neither.
    // Both strings start empty, so a folder that was never stored is left out of the history.
    std::u16string batch, backup;
    v8.readString(regValueBatchDirectory, batch);
    v8.readString(regValueV8BackupDirectory, backup);
    const std::int32_t mode = s.getOutputFinalizationMode();
    if (mode == 1) {
        if (v8.readBool(regValueSingleFolder, flag))
            s.setSingleFolder(flag);
        s.setBatchDirectory(batch);
    } else if (mode == 0) {
        if (v8.readBool(regValueV8SingleFolderBackup, flag))
            s.setSingleFolder(flag);
        s.setBatchDirectory(backup);
    }
    // The folder of the mode in use goes in last, and so stands in front.
    const auto history = s.getFolderMRUList();
    // With mode 0 the batch folder is added first and the backup folder last; modes 1 and 2 use
    // the reverse order.
    const std::vector<std::u16string> order = mode == 0 ? std::vector{batch, backup} : std::vector{backup, batch};
    for (const auto& folder : order)
        if (!folder.empty())
            history->add(folder);
    s.save();
    return true;
}

// Serves both Outlook types from the same version-8 subkey. Nothing is saved here, so the values
// are lost unless the caller saves.
bool migrateOutlook(PPSettings& s) {
    RegistryAccess v8;
    if (!v8.openForRead(registry::RootKey::CurrentUser, version8KeyPath(contextSubkeys[1]), false))
        return false;
    migrateEmailValues(v8, s);
    bool flag = false;
    std::int32_t number = 0;
    std::u16string text;
    if (v8.readBool(regValueAskFlattenEO, flag))
        s.setAskFlattenEO(flag);
    if (v8.readBool(regValueAskZipAttachments, flag))
        s.setAskZipAttachments(flag);
    if (v8.readBool(regValueUseCustomZipFileExt, flag))
        s.setUseCustomZipFileExt(flag);
    if (v8.readString(regValueCustomZipFileExt, text))
        s.setCustomZipFileExt(text);
    if (v8.readBool(regValueEnableZip, flag))
        s.setEnableZip(flag);
    if (v8.readDword(regValueMinEmailSize, number))
        s.setMinEmailSize(number);
    if (v8.readDword(regValueMinZippedEmailReduction, number))
        s.setMinZippedEmailReduction(number);
    if (v8.readDword(regValueMinZippedEmailSize, number))
        s.setMinZippedEmailSize(number);
    return true;
}

// Notes has no values beyond the shared e-mail set.
bool migrateNotes(PPSettings& s) {
    RegistryAccess v8;
    if (!v8.openForRead(registry::RootKey::CurrentUser, version8KeyPath(contextSubkeys[2]), false))
        return false;
    migrateEmailValues(v8, s);
    return true;
}

} // namespace

// False comes only from a version-8 key that could not be opened; an unknown type counts as
// success and changes nothing.
bool PPSettingsMigratorV8::migrate(PPSettings& settings, SettingsType type) {
    switch (type) {
    case SettingsTypeDesktop:
        return migrateDesktop(settings);
    case SettingsTypeOutlook:
    case SettingsTypeOutlookEnhancedIntegration:
        return migrateOutlook(settings);
    case SettingsTypeNotes:
        return migrateNotes(settings);
    case SettingsTypeShell:
        settings.save();  // the Explorer context has nothing to take over
        return true;
    default:
        return true;
    }
}
