/*
 * Checks how locale settings lead to the code of a string table, using made-up variables instead
 * of those of the process. environmentLanguages turns the variables into a list of wishes, and
 * chooseLanguage picks from it a language that the given table has, or English. The last test
 * checks tableCode by itself, on names in the form Qt gives them.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "i18n/LanguageChoice.h"

namespace {

using Environment = std::map<std::string, std::string>;

// Runs both steps on the given variables. The lookup answers like getenv: null for a variable that
// is not set, but an empty string for one set to nothing, so the cases can tell the two apart.
std::string chosen(const Environment& environment, std::span<const std::string_view> available) {
    const auto languages = i18n::environmentLanguages([&](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    });
    return i18n::chooseLanguage(languages, available);
}

// Has "pt-br" but no "pt-pt", which is why pt_PT ends at English below.
constexpr std::string_view kElevenLanguages[] = {"de", "en", "es", "fr", "it", "ja", "ko", "nl", "pt-br", "zh-hans", "zh-hant"};

} // namespace

TEST(LanguageChoice, FollowsTheLocaleVariablesAsDesktopProgramsDo) {
    struct Case {
        Environment environment;
        std::string expected;
    };
    // For Chinese the region decides the script: CN and SG give "zh-hans", TW and HK "zh-hant". In
    // "ru:de" no table has Russian, so the next entry, German, is taken. The last two cases set a
    // stronger variable to nothing, and LANG still decides.
    const Case cases[] = {
        {{}, "en"},
        {{{"LANG", "de_DE.UTF-8"}}, "de"},
        {{{"LANG", "de_AT.UTF-8"}}, "de"},
        {{{"LANG", "de_DE@euro"}}, "de"},
        {{{"LANG", "nl_BE.UTF-8"}}, "nl"},
        {{{"LANG", "fr_CA.UTF-8"}}, "fr"},
        {{{"LANG", "es_MX.UTF-8"}}, "es"},
        {{{"LANG", "it_CH.UTF-8"}}, "it"},
        {{{"LANG", "ja_JP.UTF-8"}}, "ja"},
        {{{"LANG", "ko_KR.UTF-8"}}, "ko"},
        {{{"LANG", "en_GB.UTF-8"}}, "en"},
        {{{"LANG", "pt_BR.UTF-8"}}, "pt-br"},
        {{{"LANG", "zh_CN.UTF-8"}}, "zh-hans"},
        {{{"LANG", "zh_SG.UTF-8"}}, "zh-hans"},
        {{{"LANG", "zh_TW.UTF-8"}}, "zh-hant"},
        {{{"LANG", "zh_HK.UTF-8"}}, "zh-hant"},
        {{{"LANGUAGE", "zh_Hant"}}, "zh-hant"},
        {{{"LANGUAGE", "zh_Hans:zh"}}, "zh-hans"},
        {{{"LANG", "C"}}, "en"},
        {{{"LANG", "POSIX"}}, "en"},
        {{{"LANG", "C.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, "de"},
        // A language no table carries: English.
        {{{"LANG", "pt_PT.UTF-8"}}, "en"},
        {{{"LANG", "sr_RS@latin"}}, "en"},
        // LC_ALL before LC_MESSAGES before LANG; LANGUAGE before all, its first available entry.
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, "ja"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "ko_KR.UTF-8"}}, "ko"},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr:de"}}, "fr"},
        {{{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "ru:de"}}, "de"},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", ""}}, "de"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}}, "de"},
    };
    for (const auto& c : cases) {
        // All cases share one expectation, so the label tells which variables failed.
        std::string label;
        for (const auto& [name, value] : c.environment)
            label += name + "=" + value + " ";
        EXPECT_EQ(chosen(c.environment, kElevenLanguages), c.expected) << label;
    }
}

TEST(LanguageChoice, OnlyTheLanguagesOfTheTableAreChosen) {
    // The same wish for Polish gives "pl" or "en" depending only on the languages offered.
    constexpr std::string_view withPolish[] = {"de", "en", "pl"};
    EXPECT_EQ(chosen({{"LANG", "pl_PL.UTF-8"}}, withPolish), "pl");
    EXPECT_EQ(chosen({{"LANG", "pl_PL.UTF-8"}}, kElevenLanguages), "en");
    // Falling back to English comes after the whole list, not after its first entry.
    EXPECT_EQ(chosen({{"LANGUAGE", "pl:de"}}, kElevenLanguages), "de");
}

TEST(LanguageChoice, QtLanguageNamesGiveTheSameCodes) {
    // QLocale::uiLanguages() writes BCP 47 names with scripts.
    EXPECT_EQ(i18n::tableCode("de-Latn-AT"), "de");
    EXPECT_EQ(i18n::tableCode("zh-Hant-TW"), "zh-hant");
    EXPECT_EQ(i18n::tableCode("zh-Hans-SG"), "zh-hans");
    // A script in the name outweighs the region: TW alone would give "zh-hant".
    EXPECT_EQ(i18n::tableCode("zh-Hans-TW"), "zh-hans");
    EXPECT_EQ(i18n::tableCode("pt-BR"), "pt-br");
    EXPECT_EQ(i18n::tableCode("pt-Latn-PT"), "pt-pt");
    // Portuguese without a region counts as Brazilian, while the region PT gives a code of its
    // own.
    EXPECT_EQ(i18n::tableCode("pt"), "pt-br");
    EXPECT_EQ(i18n::tableCode(""), "");
    // Nothing stands before the dot, so there is no language to name.
    EXPECT_EQ(i18n::tableCode(".UTF-8"), "");
}
