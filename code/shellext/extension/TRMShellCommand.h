// One entry of the context menu: a command that starts the desktop program on the selection with
// its switch. TRMShellCommandSubmenu, a popup of commands, derives from it. Commands are made
// afresh for every menu (makeShellCommandTree) and held by shared pointers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Which selections show a command, from whether the selection holds a file the system optimises
// and whether it holds a folder.
enum class ShellCommandShownFor {
    SupportedFiles,          // a supported file and no folder (the optimise commands)
    SupportedFilesOrFolders, // a supported file or a folder ("Add to Trimora")
    UnsupportedFiles,        // neither (the zip commands)
};

class TRMShellCommand {
public:
    // action names the command on trimora-shell's command line and in the file managers' menu
    // files; captionId is its text in the shell string table; commandSwitch is appended to the
    // desktop program's command line (empty for none).
    TRMShellCommand(std::string_view action, int captionId, std::u16string_view commandSwitch,
                    ShellCommandShownFor shownFor);
    virtual ~TRMShellCommand() = default;

    bool isVisible(bool hasSupportedFile, bool hasFolder) const;
    // Carries the command out on the selected paths; true when the desktop program was started.
    virtual bool execute(const std::vector<std::u16string>& paths) const;
    std::u16string caption() const;
    int captionId() const { return captionId_; }
    // No command has an icon of its own; only popups carry the menu icon.
    bool hasIcon() const { return false; }
    const std::u16string& commandSwitch() const { return switch_; }
    const std::string& action() const { return action_; }

protected:
    // Writes the paths to a list file and starts the desktop program with "/files", the list file
    // and the switch, without waiting. False, with no list file left, when the desktop program is
    // not installed, the list file cannot be written or the program cannot be started.
    bool launch(const std::vector<std::u16string>& paths) const;

private:
    std::string action_;
    int captionId_;
    std::u16string switch_;
    ShellCommandShownFor shownFor_;
};
