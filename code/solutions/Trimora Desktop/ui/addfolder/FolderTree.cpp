/*
 * Presents the folder model as a one-column tree and keeps a requested folder centred while rows
 * are still arriving. showFolder stores the path in shownFolder_, and the model's signals and the
 * show event call followShownFolder to scroll to it again. A mouse press, key, wheel turn or
 * scroll bar action empties the path, which ends the following.
 */
#include "ui/addfolder/FolderTree.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

#include "ui/addfolder/FolderTreeModel.h"

FolderTree::FolderTree(QWidget* parent) : QTreeView(parent), model_(new FolderTreeModel(this)) {
    model_->setRootPath(u"/"_qs);
    setModel(model_);
    // The file system model also has columns such as size and date; only the name, column 0, is
    // kept.
    for (int column = 1; column < model_->columnCount(); ++column)
        hideColumn(column);
    header()->hide();
    setUniformRowHeights(true);
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        hideLeftOutRows(parent, first, last);
        followShownFolder();
    });
    // Folders are read and sorted in the background: rows that arrive above the shown folder
    // would push it out of sight.
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { followShownFolder(); });
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this] { followShownFolder(); });
    // actionTriggered comes from the user's handling of the bar. scrollTo sets the bar's value
    // without it, so following does not cancel itself.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { shownFolder_.clear(); });
}

// The range includes last, as rowsInserted reports it. Rows are hidden in this view only; the
// model still contains them.
void FolderTree::hideLeftOutRows(const QModelIndex& parent, int first, int last) {
    for (int row = first; row <= last; ++row)
        if (model_->isLeftOut(model_->filePath(model_->index(row, 0, parent))))
            setRowHidden(row, parent, true);
}

// A path the model does not find leaves selection and following as they were. Otherwise each
// ancestor is expanded, so that the target has a visible row to select and scroll to.
void FolderTree::showFolder(const std::u16string& path) {
    const QModelIndex target = model_->index(QString::fromStdU16String(path));
    if (!target.isValid())
        return;
    for (QModelIndex up = target.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(target);
    shownFolder_ = QString::fromStdU16String(path);
    followShownFolder();
}

// Scrolling waits for the event loop, and followPending_ folds a burst of signals into one scroll:
// three signals in a row start one timer. The path is tested again when the timer fires, because
// the user may have taken over in between.
void FolderTree::followShownFolder() {
    if (shownFolder_.isEmpty() || followPending_)
        return;
    followPending_ = true;
    QTimer::singleShot(0, this, [this] {
        followPending_ = false;
        if (!shownFolder_.isEmpty())
            scrollTo(model_->index(shownFolder_), QAbstractItemView::PositionAtCenter);
    });
}

void FolderTree::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    followShownFolder(); // the height it is centred in is known now
}

void FolderTree::mousePressEvent(QMouseEvent* event) {
    shownFolder_.clear();
    QTreeView::mousePressEvent(event);
}

void FolderTree::wheelEvent(QWheelEvent* event) {
    shownFolder_.clear();
    QTreeView::wheelEvent(event);
}

void FolderTree::keyPressEvent(QKeyEvent* event) {
    shownFolder_.clear();
    QTreeView::keyPressEvent(event);
}

std::vector<FolderItem> FolderTree::checkedFolders() const {
    return model_->checks().checkedFolders();
}

// The callback is wrapped to repaint first, and is called without a test, so it must not be empty.
void FolderTree::setCheckChanged(std::function<void()> checkChanged) {
    model_->setCheckChanged([this, checkChanged = std::move(checkChanged)] {
        viewport()->update(); // a tick shows on the folders below it too
        checkChanged();
    });
}
