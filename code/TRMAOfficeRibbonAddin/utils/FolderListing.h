// Folder listings of the OneDrive mapping, in the order the file system gives the entries.
#pragma once

#include <string>
#include <vector>

// The paths of the folder's subfolders (listDirectories) or regular files (listFiles). Throws
// std::system_error when the folder cannot be listed or an entry's status cannot be read.
std::vector<std::u16string> listDirectories(const std::u16string& folder);
std::vector<std::u16string> listFiles(const std::u16string& folder);
