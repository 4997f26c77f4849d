// The add-folder wizard's first page, where the user ticks folders in a folder tree.
#pragma once

#include <optional>
#include <string>

#include "workflow/scanner/IFoldersPagePresenter.h"

class IFoldersPageView {
public:
    virtual ~IFoldersPageView() = default;

    // The ticked folders one by one (done is always false): the first one, then each call of
    // nextCheckedItem the one after the item handed out last; none after the last.
    virtual std::optional<FolderItem> firstCheckedItem() = 0;
    virtual std::optional<FolderItem> nextCheckedItem() = 0;
    virtual void setNextEnabled(bool enabled) = 0;
    virtual void setTitle(const std::u16string& title) = 0;
};

class IFoldersPageViewEvents {
public:
    virtual ~IFoldersPageViewEvents() = default;

    virtual void onActivate() = 0;
    // The user ticked or cleared a folder.
    virtual void onCheckChanged() = 0;
};
