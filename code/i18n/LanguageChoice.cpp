/*
 * Turns the locale settings of the environment into the code of an available language table.
 * environmentLanguages gathers the names in order of preference; chooseLanguage passes them
 * through tableCode and takes the first code on offer, or English. split does the parsing for
 * tableCode and lowers the case of the parts, so that comparisons ignore it. posixLocaleName goes
 * the other way, from table code to locale name.
 */
#include "i18n/LanguageChoice.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool isLetters(std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// "de_AT.UTF-8@euro" -> "de", "", "at"; "zh-Hant-TW" -> "zh", "hant", "tw".
struct LocaleParts {
    std::string language;
    std::string script;
    std::string region;
};

LocaleParts split(std::string_view name) {
    name = name.substr(0, name.find_first_of(".@"));
    std::vector<std::string_view> parts;
    while (!name.empty()) {
        const std::size_t end = name.find_first_of("_-");
        parts.push_back(name.substr(0, end));
        name = end == std::string_view::npos ? std::string_view() : name.substr(end + 1);
    }
    LocaleParts result;
    // An empty name or one such as "_DE" leaves the language empty, and tableCode then returns an
    // empty code.
    if (parts.empty() || !isLetters(parts[0]))
        return result;
    result.language = lowerCase(parts[0]);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // A script counts only before the region: in "zh-TW-Hant" the last part is ignored.
        // Regions are not checked for letters, so "es-419" has the region "419".
        if (parts[i].size() == 4 && isLetters(parts[i]) && result.script.empty() && result.region.empty())
            result.script = lowerCase(parts[i]);
        else if (result.region.empty() && (parts[i].size() == 2 || parts[i].size() == 3))
            result.region = lowerCase(parts[i]);
    }
    return result;
}

} // namespace

namespace i18n {

std::vector<std::string> environmentLanguages() {
    return environmentLanguages([](const char* name) { return std::getenv(name); });
}

std::vector<std::string> environmentLanguages(const EnvironmentReader& getenv) {
    const auto value = [&](const char* name) {
        const char* text = getenv(name);
        return std::string_view(text ? text : "");
    };
    std::vector<std::string> languages;
    if (std::string_view list = value("LANGUAGE"); !list.empty()) {
        while (!list.empty()) {
            const std::size_t end = list.find(':');
            if (const std::string_view entry = list.substr(0, end); !entry.empty())
                languages.emplace_back(entry);
            list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        }
        // A LANGUAGE that is not empty settles the matter: even ":" alone, which yields no names,
        // keeps the variables below from being read.
        return languages;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const std::string_view locale = value(name); !locale.empty()) {
            languages.emplace_back(locale);
            break;
        }
    }
    return languages;
}

std::string tableCode(std::string_view localeName) {
    const LocaleParts parts = split(localeName);
    if (parts.language == "c" || parts.language == "posix")
        return "en";
    if (parts.language == "zh") {
        // A script outranks the region: "zh-Hans-TW" gives "zh-hans", while "zh_TW" gives
        // "zh-hant".
        const bool traditional = parts.script == "hant" ||
                                 (parts.script.empty() && (parts.region == "tw" || parts.region == "hk" ||
                                                           parts.region == "mo"));
        return traditional ? "zh-hant" : "zh-hans";
    }
    if (parts.language == "pt")
        return parts.region.empty() || parts.region == "br" ? "pt-br" : "pt-" + parts.region;
    return parts.language;
}

std::string chooseLanguage(std::span<const std::string> preferences, std::span<const std::string_view> available) {
    for (const std::string& preference : preferences) {
        const std::string code = tableCode(preference);
        // The match is exact, so available must hold codes in the lower-case form that tableCode
        // returns.
        if (std::find(available.begin(), available.end(), code) != available.end())
            return code;
    }
    // Returned without a look at available, also when there are no preferences.
    return "en";
}

std::string posixLocaleName(std::string_view tableCode) {
    if (tableCode == "pt-br")
        return "pt_BR";
    if (tableCode == "zh-hans")
        return "zh_CN";
    if (tableCode == "zh-hant")
        return "zh_TW";
    return std::string(tableCode);
}

} // namespace i18n
