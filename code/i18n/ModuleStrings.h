// One module's texts in the user's language. Each module with texts has one, made over its
// generated tables (lang/<code>.txt beside the module's string ids) by the function the build
// generates for it; its language follows userLanguages().
#pragma once

#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "i18n/TableData.h"

namespace i18n {

class ModuleStrings {
public:
    // The languages must include English ("en"); the generator makes sure of it.
    explicit ModuleStrings(std::span<const TableLanguage> languages);

    // The text of the id in the user's language; English when that language lacks it; empty when
    // English lacks it too.
    std::u16string text(int id) const;
    // The same, or nothing when English lacks the id.
    std::optional<std::u16string_view> find(int id) const;
    // The code of the language in use ("en", "de", "pt-br"): its table's text IDS_LANGUAGE_CODE.
    std::string_view languageCode() const;
    // Every language the module carries.
    std::span<const TableLanguage> languages() const { return languages_; }

private:
    const TableLanguage& current() const;

    std::span<const TableLanguage> languages_;
    const TableLanguage* english_ = nullptr;
    mutable std::atomic<const TableLanguage*> chosen_{nullptr};
    mutable std::atomic<unsigned> generation_{0};
};

// The text of the id in one language's table, or nothing.
std::optional<std::u16string_view> findText(const TableLanguage& language, int id);

} // namespace i18n
