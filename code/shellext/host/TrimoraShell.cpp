// trimora-shell ACTION FILE...: the file managers' menu entries call it with the command the user
// picked and the selected files. It applies the context menu's selection rules (the command must
// be one the menu offers for these files) and starts the desktop program without waiting.
// Exit status: 0 started, 1 the desktop program could not be started (the warning was shown),
// 2 a wrong command line or a command the menu does not offer for these files.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "extension/CExtension.h"
#include "extension/ShellCommandTree.h"
#include "extension/TRMShellCommandSubmenu.h"
#include "host/DesktopWarningBox.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "utils/PathUtils.h"

namespace {

constexpr int kStarted = 0;
constexpr int kLaunchFailed = 1;
constexpr int kRefused = 2;

// Every command's action word, in menu order.
std::vector<std::string> actionWords() {
    std::vector<std::string> words;
    for (const auto& popup : makeShellCommandTree())
        for (const auto& command : static_cast<const TRMShellCommandSubmenu&>(*popup).children())
            words.push_back(command->action());
    return words;
}

int usage() {
    std::cerr << "usage: trimora-shell ACTION FILE...\nACTION is one of:";
    for (const auto& word : actionWords())
        std::cerr << ' ' << word;
    std::cerr << '\n';
    return kRefused;
}

// The arguments as absolute UTF-16 paths; nothing when one is not UTF-8 (such a name cannot be
// handed over in a list file).
std::optional<std::vector<std::u16string>> selectedPaths(int argc, char** argv) {
    std::vector<std::u16string> paths;
    char* cwd = ::getcwd(nullptr, 0);
    const std::u16string folder = cwd ? os::fromNativePath(cwd) : std::u16string();
    std::free(cwd);
    for (int i = 2; i < argc; ++i) {
        auto path = os::utf8ToUtf16(argv[i]);
        if (!path) {
            std::cerr << "trimora-shell: not a UTF-8 file name: " << argv[i] << '\n';
            return std::nullopt;
        }
        paths.push_back(path->starts_with(u'/') || path->empty() ? *path : qvutils::join(folder, *path));
    }
    return paths;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    const std::string action = argv[1];
    const auto words = actionWords();
    if (std::find(words.begin(), words.end(), action) == words.end())
        return usage();
    const auto paths = selectedPaths(argc, argv);
    if (!paths)
        return kRefused;

    CExtension extension;
    if (os::failed(extension.Initialize(*paths))) {
        std::cerr << "trimora-shell: an empty file name\n";
        return kRefused;
    }
    ContextMenu menu;
    extension.QueryContextMenu(menu, 0, 0);
    const auto verb = extension.verbOffsetOf(action);
    if (!verb) {
        std::cerr << "trimora-shell: \"" << action << "\" is not offered for the selected files\n";
        return kRefused;
    }
    DesktopWarningBox warning;
    extension.InvokeCommand(*verb, warning);
    return warning.shown() ? kLaunchFailed : kStarted;
}
