// Which language a module shows its texts in: the user's languages as a desktop program on Linux
// takes them, matched against the languages a table carries, English when none matches.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

using EnvironmentReader = std::function<const char*(const char* name)>;

// The user's languages, most preferred first: LANGUAGE (a colon list) when it is not empty, else
// the first non-empty of LC_ALL, LC_MESSAGES and LANG; none when nothing is set. Qt's
// QLocale::system().uiLanguages() reads the same variables in the same order (LANGUAGE wins even
// over a C locale there, and so it does here).
std::vector<std::string> environmentLanguages();
std::vector<std::string> environmentLanguages(const EnvironmentReader& getenv);

// The table code that a locale or language name stands for, in the forms of the environment
// ("de_AT.UTF-8", "sr_RS@latin") and of Qt ("de-Latn-AT"): the language in lower case ("de");
// Portuguese of Brazil, or Portuguese without a region, "pt-br" (other regions "pt-" and the
// region); Chinese in simplified script "zh-hans" (zh_CN, zh_SG, zh-Hans, or no region), in
// traditional script "zh-hant" (zh_TW, zh_HK, zh_MO, zh-Hant); "C" and "POSIX" "en". Empty for a
// name that names no language.
std::string tableCode(std::string_view localeName);

// The first preferred language whose table code is among the available ones; "en" when none is.
std::string chooseLanguage(std::span<const std::string> preferences, std::span<const std::string_view> available);

// The locale name that Qt's translation files and the desktop entries' localised keys use for a
// table code: "pt-br" is "pt_BR", "zh-hans" "zh_CN", "zh-hant" "zh_TW"; the others as they are.
std::string posixLocaleName(std::string_view tableCode);

} // namespace i18n
