#include "ui/addfolder/FolderTree.h"

#include <QHeaderView>

#include "ui/addfolder/FolderTreeModel.h"

FolderTree::FolderTree(QWidget* parent) : QTreeView(parent), model_(new FolderTreeModel(this)) {
    model_->setRootPath(u"/"_qs);
    setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        hideColumn(column);
    header()->hide();
    setUniformRowHeights(true);
    // Folders are read in the background: the rows above the shown folder arrive later and push
    // it out of sight, so it is scrolled to again as they come.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        if (pendingFolder_.isEmpty() || !pendingFolder_.startsWith(loaded))
            return;
        scrollTo(model_->index(pendingFolder_), QAbstractItemView::PositionAtCenter);
        if (model_->index(loaded) == model_->index(pendingFolder_).parent())
            pendingFolder_.clear();
    });
}

void FolderTree::showFolder(const std::u16string& path) {
    const QModelIndex target = model_->index(QString::fromStdU16String(path));
    if (!target.isValid())
        return;
    for (QModelIndex up = target.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(target);
    pendingFolder_ = QString::fromStdU16String(path);
    scrollTo(target, QAbstractItemView::PositionAtCenter);
}

std::vector<FolderItem> FolderTree::checkedFolders() const {
    return model_->checks().checkedFolders();
}

void FolderTree::setCheckChanged(std::function<void()> checkChanged) {
    model_->setCheckChanged([this, checkChanged = std::move(checkChanged)] {
        viewport()->update(); // a tick shows on the folders below it too
        checkChanged();
    });
}
