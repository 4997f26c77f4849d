/*
 * Decides when a menu entry is shown and carries it out by handing the selection to the desktop
 * program through a list file. execute passes straight to launch, which subclasses can also reach.
 */
#include "extension/TRMShellCommand.h"

#include "extension/ShellStringTable.h"
#include "launcher/DesktopProcess.h"
#include "launcher/InstalledExePath.h"
#include "launcher/ListFile.h"
#include "platform/os/Files.h"

TRMShellCommand::TRMShellCommand(std::string_view action, int captionId, std::u16string_view commandSwitch,
                                 ShellCommandShownFor shownFor)
    : action_(action), captionId_(captionId), switch_(commandSwitch), shownFor_(shownFor) {}

bool TRMShellCommand::isVisible(bool hasSupportedFile, bool hasFolder) const {
    switch (shownFor_) {
    case ShellCommandShownFor::SupportedFiles:
        return hasSupportedFile && !hasFolder;
    case ShellCommandShownFor::SupportedFilesOrFolders:
        return hasSupportedFile || hasFolder;
    case ShellCommandShownFor::UnsupportedFiles:
        return !hasSupportedFile && !hasFolder;
    }
    return false;
}

bool TRMShellCommand::execute(const std::vector<std::u16string>& paths) const {
    return launch(paths);
}

std::u16string TRMShellCommand::caption() const {
    return loadShellString(captionId_);
}

bool TRMShellCommand::launch(const std::vector<std::u16string>& paths) const {
    // Looked up before the list file is written, so a missing installation leaves nothing to
    // remove.
    const std::u16string program = readInstalledExePath();
    if (program.empty())
        return false;
    std::u16string listFile;
    if (createListFile(paths, listFile) != os::ERROR_SUCCESS_)
        return false;
    std::vector<std::u16string> arguments{u"/files", listFile};
    // An empty switch is left out rather than passed as an empty argument, so "add" sends just
    // "/files" and the list file.
    if (!switch_.empty())
        arguments.push_back(switch_);
    if (DesktopProcess::startDetached(program, arguments))
        return true;
    // Only a failed start removes the file here; after a successful one the started program still
    // has to read it.
    os::deleteFile(listFile);
    return false;
}
