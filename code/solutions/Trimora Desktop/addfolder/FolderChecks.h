// The ticks of the folder tree. Ticking a folder takes it with all its subfolders, which show
// ticked too. Clearing one of those subfolders keeps the rest: the folders above it down to the
// ticked one are then taken without their subfolders (shown partly ticked), and each of their
// other subfolders is ticked on its own. Clicking a ticked or partly ticked folder clears it.
// Paths are absolute, with "/" separators and no "/" at the end (the root is "/").
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "workflow/scanner/IFoldersPagePresenter.h"

class FolderChecks {
public:
    enum class State { Unchecked, Checked, PartlyChecked };
    // The subfolders of a folder as the tree shows them.
    using ListSubfolders = std::function<std::vector<std::u16string>(const std::u16string& folder)>;

    explicit FolderChecks(ListSubfolders listSubfolders) : listSubfolders_(std::move(listSubfolders)) {}

    State state(const std::u16string& path) const;
    // A click on the folder's box.
    void toggle(const std::u16string& path);
    // The folders to scan, in path order.
    std::vector<FolderItem> checkedFolders() const;

private:
    // The nearest folder above the path that is ticked with its subfolders.
    std::optional<std::u16string> tickedAncestor(const std::u16string& path) const;
    void clearBelow(const std::u16string& path);

    ListSubfolders listSubfolders_;
    // Ticked folders: true with their subfolders.
    std::map<std::u16string, bool> ticks_;
};
