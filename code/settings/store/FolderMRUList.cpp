/*
 * Keeps the folders in a small vector that is searched from the front. Since add leaves a known
 * folder in its place, a caller who wants it first passes the returned index on to moveToFront.
 */
#include "settings/store/FolderMRUList.h"

#include <algorithm>

FolderMRUList::FolderMRUList() { folders_.reserve(static_cast<std::size_t>(capacity_)); }

int FolderMRUList::add(const std::u16string& path) {
    auto it = std::find(folders_.begin(), folders_.end(), path);
    if (it != folders_.end())
        return static_cast<int>(it - folders_.begin());
    // Makes room before the insert, so the list never grows past capacity_.
    if (folders_.size() >= static_cast<std::size_t>(capacity_))
        folders_.pop_back();
    folders_.insert(folders_.begin(), path);
    return 0;
}

void FolderMRUList::remove(const std::u16string& path) {
    auto it = std::find(folders_.begin(), folders_.end(), path);
    if (it != folders_.end())
        folders_.erase(it);
}

void FolderMRUList::moveToFront(int index) {
    if (index <= 0 || static_cast<std::size_t>(index) >= folders_.size())
        return;
    // Taken out before the erase destroys it. With A, B, C and index 2 the list becomes C, A, B.
    std::u16string moved = folders_[static_cast<std::size_t>(index)];
    folders_.erase(folders_.begin() + index);
    folders_.insert(folders_.begin(), std::move(moved));
}
