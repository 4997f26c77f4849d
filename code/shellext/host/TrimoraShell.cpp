// trimora-shell ACTION FILE...: the file managers' menu entries call it with the command the user
// picked and the selected files. It applies the context menu's selection rules (the command must
// be one the menu offers for these files) and starts the desktop program without waiting.
// trimora-shell --nautilus-selection ACTION: the same for GNOME Files' scripts, on the files
// selected there.
// trimora-shell --install-scripts: puts the scripts into the user's GNOME Files scripts folder.
// Exit status: 0 started (or installed), 1 the desktop program could not be started (or the
// scripts could not be written), 2 a wrong command line or a selection the command does not take.
// Every failure the user caused or meets is shown in a message box on a display, and on the
// standard error.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "extension/CExtension.h"
#include "extension/ShellCommandTree.h"
#include "extension/ShellStringTable.h"
#include "extension/TRMShellCommandSubmenu.h"
#include "host/DesktopWarningBox.h"
#include "host/MimeTypeFileRule.h"
#include "host/NautilusScripts.h"
#include "host/ShellSelection.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace {

constexpr int kStarted = 0;
constexpr int kLaunchFailed = 1;
constexpr int kRefused = 2;

using Commands = TRMShellCommandSubmenu::Children;

// The commands of both popups in menu order: those for supported files first.
std::vector<Commands> popupCommands() {
    std::vector<Commands> popups;
    for (const auto& popup : makeShellCommandTree())
        popups.push_back(static_cast<const TRMShellCommandSubmenu&>(*popup).children());
    return popups;
}

bool offers(const Commands& commands, const std::string& action) {
    return std::any_of(commands.begin(), commands.end(), [&](const auto& c) { return c->action() == action; });
}

int usage() {
    std::cerr << "usage: trimora-shell ACTION FILE...\n"
                 "       trimora-shell --nautilus-selection ACTION\n"
                 "       trimora-shell --install-scripts\n"
                 "ACTION is one of:";
    for (const auto& commands : popupCommands())
        for (const auto& command : commands)
            std::cerr << ' ' << command->action();
    std::cerr << '\n';
    return kRefused;
}

int refuse(int textId, const std::u16string& name = {}) {
    DesktopWarningBox box;
    box.showWarning(loadShellString(textId) + (name.empty() ? u"" : u"\n" + name), shellWarningCaption());
    return kRefused;
}

int installScripts() {
    const std::u16string program = os::programFile();
    // Folder names are printed as their bytes, as the terminal shows any other name.
    const std::string folder = os::nativePath(NautilusScripts::folder());
    if (program.empty()) {
        std::cerr << "trimora-shell: cannot find its own program file to name in the scripts\n";
        return kLaunchFailed;
    }
    if (const os::Win32Error e = NautilusScripts::install(program); e != os::ERROR_SUCCESS_) {
        std::cerr << "trimora-shell: cannot write the scripts into " << folder << ": "
                  << os::utf16ToUtf8(os::systemMessageLine(e)).value_or("") << " (Windows error " << e << ")\n";
        return kLaunchFailed;
    }
    std::cout << "GNOME Files shows Trimora's commands under Scripts > Trimora (" << folder << ").\n";
    return kStarted;
}

int run(const std::string& action, const ShellSelection& selection) {
    if (selection.refusal != 0)
        return refuse(selection.refusal, selection.refusedName);
    const MimeTypeFileRule types;
    CExtension extension(types);
    if (os::failed(extension.Initialize(selection.paths))) {
        std::cerr << "trimora-shell: an empty file name\n";
        return kRefused;
    }
    ContextMenu menu;
    extension.QueryContextMenu(menu, 0, 0);
    if (menu.items().empty())
        return refuse(IDS_REFUSED_FOLDER);
    const auto verb = extension.verbOffsetOf(action);
    if (!verb)
        return refuse(offers(popupCommands().front(), action) ? IDS_REFUSED_NO_SUPPORTED_FILE : IDS_REFUSED_SUPPORTED_FILE);
    DesktopWarningBox warning;
    extension.InvokeCommand(*verb, warning);
    return warning.shown() ? kLaunchFailed : kStarted;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments == std::vector<std::string>{"--install-scripts"})
        return installScripts();
    const bool nautilus = !arguments.empty() && arguments.front() == "--nautilus-selection";
    if (nautilus)
        arguments.erase(arguments.begin());
    if (arguments.empty() || (nautilus ? arguments.size() != 1 : arguments.size() < 2))
        return usage();
    const std::string action = arguments.front();
    const auto popups = popupCommands();
    if (std::none_of(popups.begin(), popups.end(), [&](const Commands& c) { return offers(c, action); }))
        return usage();
    if (nautilus) {
        const char* uris = std::getenv("NAUTILUS_SCRIPT_SELECTED_URIS");
        return run(action, ShellSelection::fromUris(uris ? uris : ""));
    }
    return run(action, ShellSelection::fromArguments({arguments.begin() + 1, arguments.end()}, os::currentDirectory()));
}
