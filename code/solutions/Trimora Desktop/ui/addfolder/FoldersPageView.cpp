/*
 * Puts the folder tree on a page and lets its presenter walk the ticked folders one at a time.
 * Ticks reach the events object through the tree's callback, while button states and the title go
 * to the surrounding sheet.
 */
#include "ui/addfolder/FoldersPageView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "addfolder/FoldersPagePresenter.h"
#include "strings/DesktopStringIds.h"
#include "ui/TableText.h"
#include "ui/addfolder/FolderTree.h"
#include "ui/dialogs/CRMAwarePropertySheet.h"

FoldersPageView::FoldersPageView(CRMAwarePropertySheet& sheet) : sheet_(sheet), tree_(new FolderTree) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tableText(IDS_CHOOSE_FOLDERS)));
    layout->addWidget(tree_, 1);
    tree_->showFolder(FoldersPagePresenter::startFolder());
}

void FoldersPageView::setEvents(IFoldersPageViewEvents& events) {
    tree_->setCheckChanged([&events] { events.onCheckChanged(); });
}

// Takes a fresh copy of the ticked folders, so ticks changed later do not disturb a walk under
// way. With two folders, this returns the first, the next call the second, and the one after that
// nullopt.
std::optional<FolderItem> FoldersPageView::firstCheckedItem() {
    checked_ = tree_->checkedFolders();
    cursor_ = 0;
    return checkedAt(cursor_);
}

std::optional<FolderItem> FoldersPageView::nextCheckedItem() {
    return checkedAt(++cursor_);
}

std::optional<FolderItem> FoldersPageView::checkedAt(std::size_t index) const {
    return index < checked_.size() ? std::optional<FolderItem>(checked_[index]) : std::nullopt;
}

// An empty mask leaves no wizard button on, as the first page has no Back.
void FoldersPageView::setNextEnabled(bool enabled) {
    sheet_.setWizardButtons(enabled ? unsigned{CRMAwarePropertySheet::WizardNext} : 0u);
}

void FoldersPageView::setTitle(const std::u16string& title) {
    sheet_.setWindowTitle(QString::fromStdU16String(title));
}
