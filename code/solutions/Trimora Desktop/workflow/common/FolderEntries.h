// File-system questions of the lists: the name part of a path, folders and their plain files.
#pragma once

#include <string>
#include <vector>

// The path becomes its last component.
void stripPath(std::u16string& path);
// Something exists at the path and it is a folder (a link to a folder counts).
bool pathIsFolder(const std::u16string& path);
// Appends the full path of every entry of the folder that is no folder, one level deep, and sets
// hasSubfolders when the folder holds a folder. Nothing happens when list is null or the path is
// no folder. Throws IOException when the folder cannot be read.
void listFolderEntries(const std::u16string& folder, std::vector<std::u16string>* list, bool& hasSubfolders);

// Paths as the user gave them (dropped, or lines of a list file) with each folder replaced by its
// own files (not its subfolders'). A folder that cannot be read is passed over: the others are
// still taken, and unreadable says which (one line per folder).
struct ExpandedPaths {
    std::vector<std::u16string> files;
    bool hasSubfolders = false;
    std::u16string unreadable;
};
enum class FolderFilesPlace { InPlace, AfterTheOtherPaths };
ExpandedPaths expandFolders(const std::vector<std::u16string>& paths, FolderFilesPlace place);
