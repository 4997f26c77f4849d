#include "app/CTrimoraApp.h"

#include <algorithm>
#include <array>

#include "app/SettingsNotice.h"
#include "engine/errors/Exception.h"
#include "engine/xml/XMLPlatform.h"
#include "platform/os/Files.h"
#include "services/WindowHandle.h"
#include "settings/constants/DefaultModifiers.h"
#include "settings/constants/StringResources.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"
#include "settingsnotice/SettingsSaveNotice.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "taskdialog/ErrorTaskDlg.h"
#include "taskdialog/TRMMessageBox.h"
#include "workflow/filelist/ListFile.h"

namespace {

constexpr std::u16string_view kMutexPrefix = u"{501273A6-C01E-11DB-9F3D-005056C00008}";

// The e-mail-client launches run beside any interactive instance.
constexpr std::array<std::u16string_view, 3> kEmailClientSwitches{u"/outlook", u"/outlookEnhancedIntegration", u"/notes"};
// Explorer actions that optimise on their own: a running instance is only brought to the front.
constexpr std::array<std::u16string_view, 6> kShellOptimizeSwitches{
    u"/shelloptemail",  u"/shelloptzip",           u"/shelloptzip+email",
    u"/shelloptcopies", u"/shelloptbackupreplace", u"/shelloptreplaceoriginals"};

// The list files made for a start that hands nothing over: nobody reads them.
void discardListFiles(const CommandLine& commandLine) {
    if (!commandLine.hasSwitch(kFilesSwitch))
        return;
    for (const auto& file : commandLine.fileArguments())
        if (isTemporaryListFile(file))
            os::deleteFile(file);
}

// Building the settings of the Explorer and desktop contexts performs their first use. Answers
// what the user must be told about stored settings that cannot be read or were not saved.
SettingsNotice prepareProfileStore() {
    const auto loader = std::make_shared<TRMProfileLoaderJSON>();
    const auto provider = std::make_shared<ProfileProvider>(loader);
    provider->reload(TRMDefaultProfileName());
    const PPSettings explorer(SettingsTypeShell, provider);
    const PPSettings desktop(SettingsTypeDesktop, provider);
    const os::Win32Error firstUseSave =
        explorer.lastSaveError() != os::ERROR_SUCCESS_ ? explorer.lastSaveError() : desktop.lastSaveError();
    return SettingsNotice(*loader, firstUseSave);
}

} // namespace

CTrimoraApp::CTrimoraApp(Platform platform, Run run)
    : platform_(std::move(platform)), run_(std::move(run)), inbox_(platform_.post, platform_.raise) {}

std::u16string CTrimoraApp::singleInstanceName(std::u16string_view desktopName) {
    return std::u16string(kMutexPrefix) + u"-" + (desktopName.empty() ? u"Win9x" : std::u16string(desktopName));
}

bool CTrimoraApp::InitInstance(const std::vector<std::string>& arguments) {
    setDefaultModifiers(u" " + loadString(IDS_COPY_MODIFIER), u" " + loadString(IDS_BACKUP_MODIFIER));
    const XMLPlatformUse xml;
    try {
        run(arguments);
    } catch (const Exception& e) {
        exitCode_ = kExitCodeFailed;
        ErrorTaskDlg(WindowHandle(), e.getMessage()).show();
    } catch (...) {
        exitCode_ = kExitCodeFailed;
        ErrorTaskDlg(WindowHandle(), loadString(IDS_UNEXPECTED_EXCEPTION)).show();
    }
    return false;
}

void CTrimoraApp::run(const std::vector<std::string>& arguments) {
    platform_.restart.registerForRestart();
    const SettingsNotice settingsNotice = prepareProfileStore();
    // Whole paths from here on: the running instance, the results and the file dialogs have other
    // working folders.
    const CommandLine commandLine = CommandLine::fromArguments(arguments, os::currentDirectory());
    const bool emailClient = std::any_of(kEmailClientSwitches.begin(), kEmailClientSwitches.end(),
                                         [&](std::u16string_view s) { return commandLine.hasSwitch(s); });
    if (!emailClient && handOverToRunningInstance(commandLine))
        return;
    // Said once, by the instance that runs, before changes the user makes could vanish unsaid.
    SettingsSaveNotice::beginRun(settingsNotice.toldNotSaved());
    if (!settingsNotice.text().empty())
        showMessageBox(WindowHandle(), settingsNotice.text(), TaskDialogIconWarning);
    exitCode_ = run_(*this, commandLine);
}

bool CTrimoraApp::handOverToRunningInstance(const CommandLine& commandLine) {
    IInstanceChannel& channel = platform_.channel;
    switch (channel.acquire(singleInstanceName(channel.desktopName()))) {
    case InstanceLock::Acquired:
        if (std::u16string error; !channel.listen(inbox_, error))
            showMessageBox(WindowHandle(), formatMessage(loadString(IDS_INSTANCE_CHANNEL_FAILED), {error}),
                           TaskDialogIconWarning);
        return false;
    case InstanceLock::Unavailable:
        return false;
    case InstanceLock::Taken:
        break;
    }
    // A holder that does not answer in time counts as not found: nothing is handed over.
    if (!channel.probe()) {
        discardListFiles(commandLine);
        return true;
    }
    channel.bringToFront();
    if (commandLine.fileArguments().empty() ||
        std::any_of(kShellOptimizeSwitches.begin(), kShellOptimizeSwitches.end(),
                    [&](std::u16string_view s) { return commandLine.hasSwitch(s); })) {
        discardListFiles(commandLine);
        return true;
    }
    const AddFilesKind kind = commandLine.hasSwitch(kFilesSwitch) ? AddFilesKindListFile : AddFilesKindPath;
    for (const auto& file : commandLine.fileArguments())
        channel.sendCopyData(kind, AddFilesCopyData::encode(file));
    return true;
}
