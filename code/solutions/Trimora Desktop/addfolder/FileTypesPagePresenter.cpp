/*
 * Turns the ticked kinds into the files to add, the count text, the warning and the state of Add.
 * Activation shows the counts first, because the view ticks its boxes from them and the selection
 * is then read back from those boxes. A selection change replaces the stored list, which
 * filesToAdd cuts to the room left.
 */
#include "addfolder/FileTypesPagePresenter.h"

#include <algorithm>

#include "workflow/filelist/FileList.h"

// The inner min keeps the subtraction from wrapping below zero: with a limit of 10000, 9990 listed
// rows leave room for 10 and 12000 leave 0.
FileTypesPagePresenter::FileTypesPagePresenter(std::shared_ptr<IScanner> scanner, IFileTypesPageView& view,
                                               std::shared_ptr<IResourceStrings> strings, std::size_t listedRows)
    : scanner_(std::move(scanner)), view_(view), strings_(std::move(strings)), listedRows_(listedRows),
      capacity_(kMaxFiles - std::min(listedRows, kMaxFiles)) {}

void FileTypesPagePresenter::onActivate() {
    view_.showCounts(scanner_->countsByKind());
    onSelectionChanged();
}

void FileTypesPagePresenter::onSelectionChanged() {
    selectedFiles_ = scanner_->filesOfKinds(view_.selectedKinds());
    const std::size_t count = selectedFiles_.size();
    view_.setFinishEnabled(count > 0);
    std::u16string text = strings_->selectedText(count);
    if (listedRows_ > 0)
        text += u" " + strings_->totalText(listedRows_ + count);
    view_.setCountText(text);
    const bool overLimit = count > capacity_;
    view_.setWarningText(overLimit ? strings_->limitText(kMaxFiles) : std::u16string());
    view_.showWarning(overLimit);
}

void FileTypesPagePresenter::onBack() {
    view_.clearCounts();
}

void FileTypesPagePresenter::onCancel() {
    selectedFiles_.clear();
}

std::vector<std::u16string> FileTypesPagePresenter::filesToAdd() const {
    const std::size_t n = std::min(selectedFiles_.size(), capacity_);
    return {selectedFiles_.begin(), selectedFiles_.begin() + static_cast<std::ptrdiff_t>(n)};
}
