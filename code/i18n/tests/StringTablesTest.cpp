// Every module's table files as the translators leave them: each language file holds every id of
// its English file, keeps the English placeholders, access keys, line breaks and link tags in each
// text it translates, and fits the limits some texts have.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <set>

#include "TestSupport.h"
#include "i18n/tablefile/TableFile.h"
#include "i18n/tablefile/TableFolders.h"
#include "i18n/tablefile/TextMarkers.h"
#include "platform/os/Text.h"

namespace {

// The root of the search for table folders, and the folder that labels and limits are relative to.
std::filesystem::path codeFolder() { return trmtest::sourceDir() / "code"; }

std::string tableLabel(const std::filesystem::path& path) { return path.lexically_relative(codeFolder()).string(); }

// A limit on some texts of one folder. The folder is written as tableLabel gives it, because the
// first test looks it up among those labels; rule is the wording that completes the failure
// message "must be ...".
struct Limit {
    std::string folder; // below code/
    std::set<std::string> names;
    std::string rule;
    std::function<bool(std::u16string_view)> fits;
};

const std::vector<Limit>& limits() {
    // The Notes limit counts bytes, not characters: 21 characters of three bytes each make 63 and
    // fit, 22 make 66 and do not.
    static const std::vector<Limit> table = {
        // The Notes client's name buffer of 64 bytes takes the item's Notes text and its NUL.
        {"TRMMenuAddin/addin/lang",
         {"IDS_MENU_SETTINGS", "IDS_MENU_ENABLE", "IDS_MENU_DISABLE"},
         "at most 63 bytes of UTF-8",
         [](std::u16string_view text) { return os::utf16ToUtf8(text).value_or("").size() <= 63; }},
        // The name texts of copies and backups: the name-text boxes hold 40 characters and none that
        // a file name cannot hold.
        {"settings/constants/lang",
         {"IDS_BACKUP_MODIFIER", "IDS_COPY_MODIFIER"},
         "at most 40 characters, none of \" * / : < > ? \\ |",
         [](std::u16string_view text) {
             // size() counts UTF-16 units, so a character outside the basic plane takes two of the
             // 40.
             return text.size() <= 40 && text.find_first_of(u"\"*/:<>?\\|") == std::u16string_view::npos;
         }},
    };
    return table;
}

} // namespace

TEST(StringTables, EveryModuleWithTextsHasItsTable) {
    // Only the folders named here are required; a further one that the search finds does not fail
    // the test.
    std::set<std::string> found;
    for (const auto& folder : i18n::tableFolders(codeFolder()))
        found.insert(tableLabel(folder));
    for (const char* expected : {"solutions/Trimora Desktop/strings/lang", "settings/constants/lang",
                                 "Outlook Addin/strings/lang", "TRMMenuAddin/addin/lang",
                                 "TRMAOfficeRibbonAddin/strings/lang", "shellext/extension/lang"})
        EXPECT_TRUE(found.count(expected)) << expected;
    // The limits name their folders by hand, so a folder that is moved or renamed shows up here.
    for (const auto& limit : limits())
        EXPECT_TRUE(found.count(limit.folder)) << limit.folder;
}

TEST(StringTables, EveryLanguageHoldsTheEnglishIdsAndKeepsTheirMarkers) {
    for (const auto& folder : i18n::tableFolders(codeFolder())) {
        const i18n::TableFile english = i18n::readTableFile(folder / "en.txt");
        // Kept for the opposite check at the end: names that a translation has and English lacks.
        std::set<std::string> englishNames;
        for (const auto& entry : english.entries)
            englishNames.insert(entry.name);
        for (const auto& path : i18n::tableFiles(folder)) {
            // English is the measure and is not compared with itself.
            if (path.stem() == "en")
                continue;
            const std::string label = tableLabel(path);
            const i18n::TableFile file = i18n::readTableFile(path);
            std::size_t translated = 0;
            for (const auto& entry : english.entries) {
                // Null when the language file has no such id. The failure does not end the test,
                // so one run reports every gap, and the continue keeps the null pointer from being
                // used below.
                const i18n::TableFileEntry* translation = file.find(entry.name);
                if (!translation) {
                    ADD_FAILURE() << label << " lacks " << entry.name
                                  << " (cmake --build build --target sync-string-tables adds it untranslated)";
                    continue;
                }
                // An empty text means not yet translated, which is allowed: it has no markers to
                // compare and is left out of the count.
                if (translation->text.empty())
                    continue;
                ++translated;
                const i18n::TextMarkers expected = i18n::textMarkers(entry.text);
                const i18n::TextMarkers actual = i18n::textMarkers(translation->text);
                // Against "%2 of %1", "%1 von %2" passes, as placeholders are compared sorted.
                // Against "&Open", a text without "&" fails with 0 access keys to 1. Both sides
                // are described, so the message shows which marker differs.
                EXPECT_EQ(actual, expected) << label << ":" << translation->line << ": " << entry.name << " has "
                                            << i18n::describe(actual) << "; English has " << i18n::describe(expected);
            }
            // The other direction: an id removed from or renamed in en.txt must not live on in a
            // translation.
            for (const auto& entry : file.entries)
                EXPECT_TRUE(englishNames.count(entry.name))
                    << label << ":" << entry.line << ": " << entry.name << " is not in en.txt";
            // For information only; a table with few translations still passes.
            std::cout << label << ": " << translated << " of " << english.entries.size() << " texts translated\n";
        }
    }
}

TEST(StringTables, TextsFitTheirLimits) {
    for (const auto& limit : limits()) {
        // en.txt is among these files, so the English texts must keep the limits too.
        for (const auto& path : i18n::tableFiles(codeFolder() / limit.folder)) {
            for (const auto& entry : i18n::readTableFile(path).entries) {
                // Untranslated entries need no exception, since an empty text fits both limits.
                if (!limit.names.count(entry.name))
                    continue;
                EXPECT_TRUE(limit.fits(entry.text))
                    << tableLabel(path) << ":" << entry.line << ": " << entry.name << " must be " << limit.rule;
            }
        }
    }
}
