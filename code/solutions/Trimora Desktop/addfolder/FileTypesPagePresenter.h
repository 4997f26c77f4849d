// The file-types page's decisions: the counts of the kinds found, the files of the ticked kinds,
// the count text and the warning when they would pass the limit of files per run. Main thread
// only, after the scan ended; the view must outlive the presenter.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "addfolder/IFileTypesPageView.h"
#include "addfolder/IResourceStrings.h"
#include "workflow/scanner/IScanner.h"

class FileTypesPagePresenter : public IFileTypesPageViewEvents {
public:
    // listedRows: the files the main list already holds; the room left is the limit minus them.
    FileTypesPagePresenter(std::shared_ptr<IScanner> scanner, IFileTypesPageView& view,
                           std::shared_ptr<IResourceStrings> strings, std::size_t listedRows);

    void onActivate() override;
    void onSelectionChanged() override;
    void onFinish() override {}
    void onBack() override;
    void onCancel() override;

    // The files of the ticked kinds, kind after kind; empty after Cancel.
    const std::vector<std::u16string>& selectedFiles() const { return selectedFiles_; }
    // The selected files that fit the room left in the list, in selection order.
    std::vector<std::u16string> filesToAdd() const;

private:
    std::shared_ptr<IScanner> scanner_;
    IFileTypesPageView& view_;
    std::shared_ptr<IResourceStrings> strings_;
    std::size_t listedRows_;
    std::size_t capacity_;
    std::vector<std::u16string> selectedFiles_;
};
