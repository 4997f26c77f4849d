// The folders of the file system (hidden ones left out) with a tick box each, whose ticks are a
// FolderChecks. Folders are read in the background by QFileSystemModel. The kernel's and the
// devices' pseudo file systems (/proc, /sys, /dev and the like) hold no files to add: the tree
// leaves them out, and so do the ticks of a folder's subfolders.
#pragma once

#include <functional>
#include <vector>

#include <QFileSystemModel>

#include "addfolder/FolderChecks.h"

class FolderTreeModel : public QFileSystemModel {
public:
    explicit FolderTreeModel(QObject* parent);

    const FolderChecks& checks() const { return checks_; }
    // A folder the tree leaves out (a pseudo file system).
    bool isLeftOut(const QString& path) const;
    // Called after every click on a box.
    void setCheckChanged(std::function<void()> checkChanged) { checkChanged_ = std::move(checkChanged); }

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    std::vector<std::u16string> subfolders(const std::u16string& folder) const;

    std::vector<QString> leftOut_;
    FolderChecks checks_;
    std::function<void()> checkChanged_;
};
