/*
 * Hands the view's ticked folders to the scanner one by one, reading one ahead, and enables Next
 * while a folder is ticked.
 */
#include "addfolder/FoldersPagePresenter.h"

#include "services/IFileDialog.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"

void FoldersPagePresenter::onActivate() {
    onCheckChanged();
    view_.setTitle(loadString(IDS_ADD_FOLDERS));
}

void FoldersPagePresenter::onCheckChanged() {
    view_.setNextEnabled(view_.firstCheckedItem().has_value());
}

void FoldersPagePresenter::reset() {
    started_ = false;
    current_.reset();
    next_.reset();
}

FolderItem FoldersPagePresenter::nextFolder() {
    current_ = started_ ? std::move(next_) : view_.firstCheckedItem();
    started_ = true;
    if (!current_)
        return {true, {}, false};
    // A moved-from optional still counts as holding a value, so next_ must be assigned afresh or
    // the sequence wouldn't end.
    next_ = view_.nextCheckedItem();
    return *current_;
}

std::u16string FoldersPagePresenter::startFolder() { return defaultDialogFolder(); }
