#include "mainwindow/CTRMDropTarget.h"

#include "engine/errors/Exception.h"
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
    onDragLeave();
    return paths && scanDrop(*paths, false);
}

void CTRMDropTarget::onDragLeave() {
    for (IDragDropListener* listener : listeners_)
        listener->dragEnded();
}

bool CTRMDropTarget::scanDrop(const std::vector<std::u16string>& paths, bool checkOnly) const {
    if (checkOnly) {
        if (owner_.fileCount() >= static_cast<int>(kMaxFiles))
            return false;
        for (const auto& path : paths)
            if (pathIsFolder(path) || isSupportedExtension(path))
                return true;
        return false;
    }
    std::vector<std::u16string> list;
    bool hasSubfolders = false;
    std::u16string unreadable;
    for (const auto& path : paths) {
        if (!pathIsFolder(path)) {
            list.push_back(path);
            continue;
        }
        try {
            bool subfolders = false; // set anew by each listing
            listFolderEntries(path, &list, subfolders);
            hasSubfolders = hasSubfolders || subfolders;
        } catch (const Exception& e) {
            // The other paths are still taken; the user learns which folder was passed over.
            unreadable += (unreadable.empty() ? u"" : u"\n") + e.getMessage();
        }
    }
    owner_.addDroppedFiles(list, hasSubfolders);
    if (!unreadable.empty())
        showMessageBox(owner_.windowHandle(), unreadable, TaskDialogIconError);
    return true;
}
