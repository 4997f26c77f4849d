/*
 * Checks which text a module's table gives for an id as the user's languages change, with a small
 * table of two languages. Each test sets the languages for its own scope and then asks the
 * fixture's table.
 */
#include <gtest/gtest.h>

#include "ScopedUserLanguages.h"
#include "i18n/ModuleStrings.h"
#include "i18n/UserLanguages.h"

namespace {

constexpr i18n::TableEntry kEnglish[] = {{1, u"Open"}, {2, u"Close"}, {IDS_LANGUAGE_CODE, u"en"}};
// Leaves out id 2, so that the tests can see a single text fall back to English.
constexpr i18n::TableEntry kGerman[] = {{1, u"Öffnen"}, {IDS_LANGUAGE_CODE, u"de"}};
constexpr i18n::TableLanguage kLanguages[] = {{"de", kGerman}, {"en", kEnglish}};

class ModuleStringsTest : public testing::Test {
protected:
    i18n::ModuleStrings strings{kLanguages};
};

} // namespace

TEST_F(ModuleStringsTest, TextsOfTheUserLanguageWithEnglishForWhatItLacks) {
    const trmtest::ScopedUserLanguages austrian({"de_AT.UTF-8"});
    EXPECT_EQ(strings.languageCode(), "de");
    EXPECT_EQ(strings.text(1), u"Öffnen");
    EXPECT_EQ(strings.text(2), u"Close");
    EXPECT_EQ(strings.text(IDS_LANGUAGE_CODE), u"de");
    // An id that no language has gives an empty text, and find tells it apart from a text that is
    // there.
    EXPECT_EQ(strings.text(99), u"");
    EXPECT_FALSE(strings.find(99));
}

TEST_F(ModuleStringsTest, ALanguageTheTableLacksShowsEnglish) {
    const trmtest::ScopedUserLanguages french({"fr_FR.UTF-8"});
    EXPECT_EQ(strings.languageCode(), "en");
    EXPECT_EQ(strings.text(1), u"Open");
    // A table in use follows a later change of the languages.
    i18n::setUserLanguages({"de"});
    // The same object answered in English just before, so the choice is not fixed at first use.
    EXPECT_EQ(strings.text(1), u"Öffnen");
}

TEST_F(ModuleStringsTest, WithoutASetListTheEnvironmentDecides) {
    const trmtest::ScopedUserLanguages german("LANGUAGE", "de");
    EXPECT_EQ(strings.text(1), u"Öffnen");
}

// English is the fallback for every gap, so its absence is refused on construction and not at some
// later lookup.
TEST(ModuleStrings, ATableWithoutEnglishIsRefused) {
    constexpr i18n::TableLanguage germanOnly[] = {{"de", kGerman}};
    EXPECT_THROW(i18n::ModuleStrings{germanOnly}, std::logic_error);
}
