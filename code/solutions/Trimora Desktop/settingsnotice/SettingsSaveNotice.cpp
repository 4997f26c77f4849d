#include "settingsnotice/SettingsSaveNotice.h"

#include <atomic>

#include "platform/registry/Hive.h"
#include "services/WindowHandle.h"
#include "settings/constants/StringResources.h"
#include "settings/object/PPSettings.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "taskdialog/TRMMessageBox.h"

namespace {

// The one "told already" of the process. A run is one process, and its saves come from
// short-lived settings objects built all over the program (main window, optimise command, save
// locations, preferences, the Explorer workflow) that share nothing else to hold it.
std::atomic<bool> toldInThisRun{false};

std::u16string settingsFile() { return registry::Hive::path(registry::RootKey::CurrentUser); }

std::u16string reasonText(os::Win32Error error) {
    switch (error) {
    case registry::ERROR_BADDB: return loadString(IDS_SETTINGS_FILE_DAMAGED);
    case os::ERROR_DISK_FULL: return loadString(IDS_REASON_DISK_FULL);
    case os::ERROR_ACCESS_DENIED: return loadString(IDS_REASON_ACCESS_DENIED);
    default: return systemReasonText(error);
    }
}

} // namespace

void SettingsSaveNotice::beginRun(bool told) { toldInThisRun = told; }

void SettingsSaveNotice::save(PPSettings& settings) {
    settings.save();
    const os::Win32Error error = settings.lastSaveError();
    if (error == os::ERROR_SUCCESS_ || toldInThisRun.exchange(true))
        return;
    showMessageBox(WindowHandle(), saveFailedText(error), TaskDialogIconWarning);
}

std::u16string SettingsSaveNotice::unreadableText(os::Win32Error readError) {
    return formatMessage(loadString(IDS_SETTINGS_NOT_SAVED), {settingsFile(), reasonText(readError)});
}

std::u16string SettingsSaveNotice::saveFailedText(os::Win32Error saveError) {
    if (saveError == registry::ERROR_BADDB)
        return unreadableText(saveError);
    return formatMessage(loadString(IDS_SETTINGS_SAVE_FAILED), {settingsFile(), reasonText(saveError)});
}
