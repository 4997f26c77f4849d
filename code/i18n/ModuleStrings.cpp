/*
 * Finds a text by id in the table of the user's language and falls back to English. A lookup first
 * settles the table in use, cached with the generation number it was chosen under, so the
 * languages are matched again only once userLanguagesGeneration() has moved on.
 */
#include "i18n/ModuleStrings.h"

#include <stdexcept>
#include <vector>

#include "i18n/LanguageChoice.h"
#include "i18n/UserLanguages.h"

namespace i18n {

std::optional<std::u16string_view> findText(const TableLanguage& language, int id) {
    // Needs entries sorted by id. With ids 3, 7 and 9, a search for 5 lands on 7, which the
    // equality test then turns down.
    const auto entry = std::lower_bound(language.entries.begin(), language.entries.end(), id,
                                        [](const TableEntry& e, int wanted) { return e.id < wanted; });
    if (entry != language.entries.end() && entry->id == id)
        return entry->text;
    return std::nullopt;
}

ModuleStrings::ModuleStrings(std::span<const TableLanguage> languages) : languages_(languages) {
    for (const TableLanguage& language : languages_)
        if (language.code == "en")
            english_ = &language;
    if (!english_)
        throw std::logic_error("a string table without English");
}

const TableLanguage& ModuleStrings::current() const {
    // Read before the languages: if they are set in between, the older number is stored below and
    // the next call chooses again.
    const unsigned generation = userLanguagesGeneration();
    if (generation_.load(std::memory_order_acquire) != generation) {
        std::vector<std::string_view> codes;
        for (const TableLanguage& language : languages_)
            codes.push_back(language.code);
        const std::string code = chooseLanguage(userLanguages(), codes);
        const TableLanguage* chosen = english_;
        for (const TableLanguage& language : languages_)
            if (language.code == code)
                chosen = &language;
        chosen_.store(chosen, std::memory_order_release);
        // Stored after chosen_, so a thread that acquires this number also sees a table pointer,
        // not the initial null.
        generation_.store(generation, std::memory_order_release);
    }
    return *chosen_.load(std::memory_order_acquire);
}

std::optional<std::u16string_view> ModuleStrings::find(int id) const {
    if (const auto text = findText(current(), id))
        return text;
    return findText(*english_, id);
}

std::u16string ModuleStrings::text(int id) const { return std::u16string(find(id).value_or(std::u16string_view())); }

std::string_view ModuleStrings::languageCode() const { return current().code; }

} // namespace i18n
