// Where the string tables are: every folder named "lang" that holds an English file en.txt.
#pragma once

#include <filesystem>
#include <vector>

namespace i18n {

// The table folders at or below the root, sorted.
std::vector<std::filesystem::path> tableFolders(const std::filesystem::path& root);

// The table files of one folder (<code>.txt), sorted.
std::vector<std::filesystem::path> tableFiles(const std::filesystem::path& folder);

} // namespace i18n
