/*
 * Adds tick boxes to the file system model by answering the check state role from checks_ and
 * leaving other roles to the base class. A click arrives in setData, toggles the folder's path in
 * checks_ and then runs the callback. checks_ asks subfolders for a folder's children, which
 * applies the same filter and the same left-out list as the tree.
 */
#include "ui/addfolder/FolderTreeModel.h"

#include <algorithm>

#include <QDir>

#include "platform/os/Mounts.h"

FolderTreeModel::FolderTreeModel(QObject* parent)
    : QFileSystemModel(parent), checks_([this](const std::u16string& folder) { return subfolders(folder); }) {
    for (const std::u16string& folder : os::pseudoFileSystemFolders(os::readMountInfo()))
        leftOut_.push_back(QString::fromStdU16String(folder));
    // Without QDir::Hidden in the filter, hidden folders do not appear. subfolders reuses this
    // filter, so a change here alters what the ticks cover as well.
    setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    setReadOnly(true);
}

// Compares whole paths: with "/proc" in the list, "/proc" matches but "/proc/1" does not. Leaving
// out the parent is enough to keep its children out of the tree.
bool FolderTreeModel::isLeftOut(const QString& path) const {
    return std::find(leftOut_.begin(), leftOut_.end(), path) != leftOut_.end();
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QFileSystemModel::flags(index);
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::CheckStateRole || index.column() != 0)
        return QFileSystemModel::data(index, role);
    switch (checks_.state(filePath(index).toStdU16String())) {
    case FolderChecks::State::Checked:
        return Qt::Checked;
    case FolderChecks::State::PartlyChecked:
        return Qt::PartiallyChecked;
    case FolderChecks::State::Unchecked:
        break;
    }
    return Qt::Unchecked;
}

// No dataChanged is emitted here; the callback FolderTree installs repaints the visible rows,
// since one toggle can alter several folders.
bool FolderTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != 0)
        return QFileSystemModel::setData(index, value, role);
    // A click: the ticks decide what it means, whatever state the view proposes.
    checks_.toggle(filePath(index).toStdU16String());
    if (checkChanged_)
        checkChanged_();
    return true;
}

std::vector<std::u16string> FolderTreeModel::subfolders(const std::u16string& folder) const {
    // Read from the disk, not from the model, which may not have read every one yet.
    const QDir dir(QString::fromStdU16String(folder));
    std::vector<std::u16string> paths;
    for (const QString& name : dir.entryList(filter()))
        if (const QString path = dir.filePath(name); !isLeftOut(path))
            paths.push_back(path.toStdU16String());
    return paths;
}
