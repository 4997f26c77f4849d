// The folders page of the add-folder wizard as the scanner sees it: the ticked folders, one by
// one. Main thread only.
#pragma once

#include <string>

struct FolderItem {
    bool done = false; // no folder: the sequence has ended
    std::u16string path;
    bool includeSubfolders = false;
};

class IFoldersPagePresenter {
public:
    virtual ~IFoldersPagePresenter() = default;

    // Starts the sequence anew.
    virtual void reset() = 0;
    virtual FolderItem nextFolder() = 0;
};
