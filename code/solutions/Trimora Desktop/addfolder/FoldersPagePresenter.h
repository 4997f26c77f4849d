// The folders page's decisions: Next only with a ticked folder, and the ticked folders handed to
// the scanner one by one. Main thread only; the view must outlive the presenter.
#pragma once

#include <optional>
#include <string>

#include "addfolder/IFoldersPageView.h"
#include "workflow/scanner/IFoldersPagePresenter.h"

class FoldersPagePresenter : public IFoldersPagePresenter, public IFoldersPageViewEvents {
public:
    explicit FoldersPagePresenter(IFoldersPageView& view) : view_(view) {}

    void onActivate() override;
    void onCheckChanged() override;

    void reset() override;
    FolderItem nextFolder() override;

    // The folder the tree opens on: the user's Documents folder, or the home folder when there
    // is none.
    static std::u16string startFolder();

private:
    IFoldersPageView& view_;
    bool started_ = false;
    std::optional<FolderItem> current_;
    std::optional<FolderItem> next_;
};
