// The five most recently used output folders, newest first. Shared by its settings object and
// every holder; a change to it is a change to the settings, saved with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FolderMRUList {
public:
    FolderMRUList();
    virtual ~FolderMRUList() = default;

    // A folder already listed (exact, case-sensitive) keeps its place and gives its index;
    // otherwise it goes in front (dropping the oldest of five) and gives 0.
    int add(const std::u16string& path);
    void remove(const std::u16string& path);
    // Moves the entry at the index to the front; indexes outside the list change nothing.
    void moveToFront(int index);
    void clear() { folders_.clear(); }
    std::vector<std::u16string> getFolders() const { return folders_; }

private:
    std::int32_t capacity_ = 5;
    std::vector<std::u16string> folders_;
};
