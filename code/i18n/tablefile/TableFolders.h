// Where the string tables are: every folder named "lang" that holds an English file en.txt.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace i18n {

// The languages every module's table is translated into besides English, by their table codes;
// the sync makes each one's file where a table folder lacks it. A module may carry more (the
// ribbon add-in's "pl").
inline constexpr std::string_view kTranslatedLanguages[] = {"de", "es", "fr", "it", "ja", "ko",
                                                            "nl", "pt-br", "zh-hans", "zh-hant"};

// The table folders at or below the root, sorted.
std::vector<std::filesystem::path> tableFolders(const std::filesystem::path& root);

// The table files of one folder (<code>.txt), sorted.
std::vector<std::filesystem::path> tableFiles(const std::filesystem::path& folder);

} // namespace i18n
