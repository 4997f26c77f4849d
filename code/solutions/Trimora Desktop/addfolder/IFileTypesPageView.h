// The add-folder wizard's last page: one box per file kind found, the count of the files chosen
// and the warning when they would pass the limit of files per run.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class IFileTypesPageView {
public:
    virtual ~IFileTypesPageView() = default;

    // The kinds of the ticked boxes, in the order PowerPoint, Word, Excel, JPEG, PDF, PNG, TIFF.
    virtual std::vector<int> selectedKinds() const = 0;
    // Finish ("Add") is shown with Back, enabled or not.
    virtual void setFinishEnabled(bool enabled) = 0;
    // Each box of a kind in the map shows its count after its caption, and is enabled and
    // ticked exactly when the count is above 0.
    virtual void showCounts(const std::map<int, std::size_t>& counts) = 0;
    // The captions without counts.
    virtual void clearCounts() = 0;
    virtual void setCountText(const std::u16string& text) = 0;
    virtual void setWarningText(const std::u16string& text) = 0;
    // Shows or hides the warning's icon and its "Why is there a limit?" link.
    virtual void showWarning(bool shown) = 0;
};

class IFileTypesPageViewEvents {
public:
    virtual ~IFileTypesPageViewEvents() = default;

    virtual void onActivate() = 0;
    // A box was clicked.
    virtual void onSelectionChanged() = 0;
    virtual void onFinish() = 0;
    virtual void onBack() = 0;
    virtual void onCancel() = 0;
};
