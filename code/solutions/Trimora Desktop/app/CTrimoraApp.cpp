#include "app/CTrimoraApp.h"

#include <algorithm>
#include <array>

#include "engine/errors/Exception.h"
#include "engine/xml/XMLPlatform.h"
#include "platform/os/Files.h"
#include "services/WindowHandle.h"
#include "settings/constants/DefaultModifiers.h"
#include "settings/constants/StringResources.h"
#include "settings/constants/SwitchTable.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"
#include "strings/DesktopStringIds.h"
#include "taskdialog/ErrorTaskDlg.h"
#include "utils/PathUtils.h"

namespace {

constexpr std::u16string_view kMutexPrefix = u"{501273A6-C01E-11DB-9F3D-005056C00008}";
constexpr std::u16string_view kFilesSwitch = u"/files";
constexpr std::u16string_view kHwndSwitchPrefix = u"/hwnd=";

// The e-mail-client launches run beside any interactive instance.
constexpr std::array<std::u16string_view, 3> kEmailClientSwitches{u"/outlook", u"/outlookEnhancedIntegration", u"/notes"};
// Explorer actions that optimise on their own: a running instance is only brought to the front.
constexpr std::array<std::u16string_view, 6> kShellOptimizeSwitches{
    u"/shelloptemail",  u"/shelloptzip",           u"/shelloptzip+email",
    u"/shelloptcopies", u"/shelloptbackupreplace", u"/shelloptreplaceoriginals"};

bool isKnownSwitch(std::u16string_view token) {
    return token == kFilesSwitch || token.starts_with(kHwndSwitchPrefix) ||
           std::any_of(commandLineSwitchTable.begin(), commandLineSwitchTable.end(),
                       [token](const SwitchTableEntry& e) { return e.switchText == token; });
}

// The running instance has another working folder: a relative path is made whole here.
std::u16string absolutePath(const std::u16string& path) {
    return path.starts_with(u'/') ? path : qvutils::join(os::currentDirectory(), path);
}

// Building the settings of the Explorer and desktop contexts performs their first use.
void prepareProfileStore() {
    const auto provider = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
    provider->reload(TRMDefaultProfileName());
    const PPSettings explorer(SettingsTypeShell, provider);
    const PPSettings desktop(SettingsTypeDesktop, provider);
}

} // namespace

LaunchArguments::LaunchArguments(const std::vector<std::u16string>& arguments) {
    for (const auto& a : arguments)
        (isKnownSwitch(a) ? switches : fileArguments).push_back(a);
}

bool LaunchArguments::hasSwitch(std::u16string_view name) const {
    return std::find(switches.begin(), switches.end(), name) != switches.end();
}

CTrimoraApp::CTrimoraApp(Platform platform, Run run)
    : platform_(std::move(platform)), run_(std::move(run)), inbox_(platform_.post, platform_.raise) {}

std::u16string CTrimoraApp::singleInstanceName(std::u16string_view desktopName) {
    return std::u16string(kMutexPrefix) + u"-" + (desktopName.empty() ? u"Win9x" : std::u16string(desktopName));
}

bool CTrimoraApp::InitInstance(const std::vector<std::u16string>& arguments) {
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

void CTrimoraApp::run(const std::vector<std::u16string>& arguments) {
    platform_.restart.registerForRestart();
    prepareProfileStore();
    const LaunchArguments launch(arguments);
    const bool emailClient = std::any_of(kEmailClientSwitches.begin(), kEmailClientSwitches.end(),
                                         [&](std::u16string_view s) { return launch.hasSwitch(s); });
    if (!emailClient && handOverToRunningInstance(launch))
        return;
    exitCode_ = run_(*this, launch);
}

bool CTrimoraApp::handOverToRunningInstance(const LaunchArguments& arguments) {
    IInstanceChannel& channel = platform_.channel;
    switch (channel.acquire(singleInstanceName(channel.desktopName()))) {
    case InstanceLock::Acquired:
        channel.listen(inbox_);
        return false;
    case InstanceLock::Unavailable:
        return false;
    case InstanceLock::Taken:
        break;
    }
    // A holder that does not answer in time counts as not found: nothing is handed over.
    if (!channel.probe())
        return true;
    channel.bringToFront();
    if (arguments.fileArguments.empty() ||
        std::any_of(kShellOptimizeSwitches.begin(), kShellOptimizeSwitches.end(),
                    [&](std::u16string_view s) { return arguments.hasSwitch(s); }))
        return true;
    const AddFilesKind kind = arguments.hasSwitch(kFilesSwitch) ? AddFilesKindListFile : AddFilesKindPath;
    for (const auto& file : arguments.fileArguments)
        channel.sendCopyData(kind, AddFilesCopyData::encode(absolutePath(file)));
    return true;
}
