/*
 * Finds the folders and files that hold string tables. A folder counts when it is named lang and
 * has an en.txt; both lists are sorted because directory iteration promises no order.
 */
#include "i18n/tablefile/TableFolders.h"

#include <algorithm>

namespace i18n {

namespace {

bool isTableFolder(const std::filesystem::path& folder) {
    return folder.filename() == "lang" && std::filesystem::is_regular_file(folder / "en.txt");
}

} // namespace

std::vector<std::filesystem::path> tableFolders(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> folders;
    // The iterator below gives only what lies under the root, so the root is tested by itself.
    if (isTableFolder(root))
        folders.push_back(root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_directory() && isTableFolder(entry.path()))
            folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Looks at this folder only, not below it. English is in the list, so a caller that wants
// translations must skip it.
std::vector<std::filesystem::path> tableFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace i18n
