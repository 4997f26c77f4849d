// The folders page's folder tree: the file system from "/" with a tick box per folder (see
// FolderChecks for what a tick takes), pseudo file systems left out. The folder it was asked to
// show stays in view while the folders around it are still being read, until the user takes over.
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

    // Opens the branches down to the folder, selects it and keeps it in view.
    void showFolder(const std::u16string& path);
    // The folders to scan, in path order.
    std::vector<FolderItem> checkedFolders() const;
    // Called after every click on a box.
    void setCheckChanged(std::function<void()> checkChanged);

    FolderTreeModel& folderModel() const { return *model_; }

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Scrolls the shown folder into the middle once the rows that arrived are laid out.
    void followShownFolder();
    void hideLeftOutRows(const QModelIndex& parent, int first, int last);

    FolderTreeModel* model_;
    // The folder showFolder asked for, followed until the user scrolls, clicks or types.
    QString shownFolder_;
    bool followPending_ = false;
};
