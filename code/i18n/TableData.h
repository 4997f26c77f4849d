// A string table as the generator compiles it into a module: for each language the texts by id.
// The data are constants of the module itself, so a library or add-in needs no file at run time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

// Every table holds the code of its language under this id ("en", "de", "pt-br"); help picks the
// folder of its pages by it.
enum LanguageCodeStringId : int { IDS_LANGUAGE_CODE = 3003 };

namespace i18n {

struct TableEntry {
    int id;
    std::u16string_view text;
};

// One language of a table; the entries are sorted by id. A language lacks the ids that are not
// translated yet: their English text is shown.
struct TableLanguage {
    std::string_view code;
    std::span<const TableEntry> entries;
};

// The generated tables sort their entries at compile time and assert that no id is taken twice.
template <std::size_t N>
constexpr std::array<TableEntry, N> sortedById(std::array<TableEntry, N> entries) {
    std::sort(entries.begin(), entries.end(), [](const TableEntry& a, const TableEntry& b) { return a.id < b.id; });
    return entries;
}

template <std::size_t N>
constexpr bool idsUnique(const std::array<TableEntry, N>& sorted) {
    return std::adjacent_find(sorted.begin(), sorted.end(), [](const TableEntry& a, const TableEntry& b) {
               return a.id == b.id;
           }) == sorted.end();
}

} // namespace i18n
