/*
 * Enter and over share one check, scanDrop in its checkOnly form, which stops at the first path it
 * can accept. A drop runs scanDrop the other way: folders are expanded, the owner gets the files,
 * and folders that could not be read are shown in a message box afterwards.
 */
#include "mainwindow/CTRMDropTarget.h"

#include "settings/constants/ExtensionTable.h"
#include "taskdialog/TRMMessageBox.h"
#include "workflow/common/FolderEntries.h"
#include "workflow/filelist/FileList.h"

bool CTRMDropTarget::onDragEnter(const std::vector<std::u16string>* paths) {
    const bool accepted = onDragOver(paths);
    for (IDragDropListener* listener : listeners_)
        listener->dragEntered(accepted);
    return accepted;
}

bool CTRMDropTarget::onDragOver(const std::vector<std::u16string>* paths) const {
    return paths && scanDrop(*paths, true);
}

bool CTRMDropTarget::onDrop(const std::vector<std::u16string>* paths) {
    // The listeners hear the end before folders are read or a message box opens, and also when
    // paths is null.
    onDragLeave();
    return paths && scanDrop(*paths, false);
}

void CTRMDropTarget::onDragLeave() {
    for (IDragDropListener* listener : listeners_)
        listener->dragEnded();
}

bool CTRMDropTarget::scanDrop(const std::vector<std::u16string>& paths, bool checkOnly) const {
    if (checkOnly) {
        // A list already holding exactly kMaxFiles refuses the drag, whatever it carries.
        if (owner_.fileCount() >= static_cast<int>(kMaxFiles))
            return false;
        for (const auto& path : paths)
            if (pathIsFolder(path) || isSupportedExtension(path))
                return true;
        return false;
    }
    const ExpandedPaths expanded = expandFolders(paths, FolderFilesPlace::InPlace);
    owner_.addDroppedFiles(expanded.files, expanded.hasSubfolders);
    // The other paths are still taken; the user learns which folder was passed over.
    if (!expanded.unreadable.empty())
        showMessageBox(owner_.windowHandle(), expanded.unreadable, TaskDialogIconError);
    return true;
}
