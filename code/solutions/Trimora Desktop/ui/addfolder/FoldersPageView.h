// The wizard's first page: "Choose which folders to scan for files:" over the folder tree, which
// opens at the user's Documents folder.
#pragma once

#include <QWidget>

#include "addfolder/IFoldersPageView.h"

class CRMAwarePropertySheet;
class FolderTree;

class FoldersPageView : public QWidget, public IFoldersPageView {
public:
    explicit FoldersPageView(CRMAwarePropertySheet& sheet);

    void setEvents(IFoldersPageViewEvents& events);

    std::optional<FolderItem> firstCheckedItem() override;
    std::optional<FolderItem> nextCheckedItem() override;
    void setNextEnabled(bool enabled) override;
    void setTitle(const std::u16string& title) override;

    FolderTree& tree() const { return *tree_; }

private:
    std::optional<FolderItem> checkedAt(std::size_t index) const;

    CRMAwarePropertySheet& sheet_;
    FolderTree* tree_;
    // What firstCheckedItem saw; nextCheckedItem goes on through it.
    std::vector<FolderItem> checked_;
    std::size_t cursor_ = 0;
};
