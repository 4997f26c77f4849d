// The folders page's folder tree: the file system from "/" with a tick box per folder (see
// FolderChecks for what a tick takes).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QTreeView>

#include "workflow/scanner/IFoldersPagePresenter.h"

class FolderTreeModel;

class FolderTree : public QTreeView {
public:
    explicit FolderTree(QWidget* parent = nullptr);

    // Opens the branches down to the folder and selects it.
    void showFolder(const std::u16string& path);
    // The folders to scan, in path order.
    std::vector<FolderItem> checkedFolders() const;
    // Called after every click on a box.
    void setCheckChanged(std::function<void()> checkChanged);

    FolderTreeModel& folderModel() const { return *model_; }

private:
    FolderTreeModel* model_;
    // The folder showFolder asked for, until the folder holding it has been read.
    QString pendingFolder_;
};
