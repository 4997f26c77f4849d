/*
 * Checks the settings constants by looking rows up and comparing texts, with no registry or window
 * involved. Two tests run tables of inputs through the lookup functions, while the others compare
 * names literally or count distinct entries in a set. The default modifiers are the one piece of
 * changeable state, so the test that replaces them also puts them back.
 */
#include <gtest/gtest.h>

#include <set>

#include "settings/constants/DefaultModifiers.h"
#include "settings/constants/ExtensionTable.h"
#include "settings/constants/RegisteredMessages.h"
#include "settings/constants/RegistryNames.h"
#include "settings/constants/SwitchTable.h"

// The first case passes "/outlook" second and still expects its row, so the order of the arguments
// does not decide. "/NOTES" and "/notes " with a trailing blank must find nothing, and an unknown
// switch such as "/files" is passed over.
TEST(SwitchTable, TableOrderDecidesAndSwitchesMatchExactly) {
    struct Case {
        std::vector<std::u16string> switches;
        const char16_t* row;  // null: a desktop run
    };
    const Case cases[] = {
        {{u"/outlookEnhancedIntegration", u"/outlook"}, u"/outlook"},
        {{u"/outlookEnhancedIntegration"}, u"/outlookEnhancedIntegration"},
        {{u"/NOTES"}, nullptr},
        {{u"/notes "}, nullptr},
        {{u"/files", u"/shellzip+email"}, u"/shellzip+email"},
        {{}, nullptr},
    };
    for (const auto& c : cases) {
        const SwitchTableEntry* row = findSwitchTableEntry(c.switches);
        if (!c.row) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        // ASSERT rather than EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->switchText, c.row);
    }
}

// Only the text after the last dot of the last path part counts, in either case: "a.tar.gz" is
// looked up as gz, "/dir.zip/file" has no extension, and "/f/.pdf" is a PDF although nothing
// precedes the dot.
TEST(ExtensionTable, KindsByExtension) {
    const std::pair<const char16_t*, int> cases[] = {
        {u"/a/b.jfif", FileKindJPEG}, {u"x.jpe", FileKindJPEG},  {u"x.tif", FileKindTIFF},
        {u"x.tiff", FileKindTIFF},    {u"x.pps", FileKindPowerPoint}, {u"/d/Deck.PPTX", FileKindPowerPoint},
        {u"x.ppam", FileKindNone},    {u"x.sldx", FileKindNone}, {u"x.xlam", FileKindNone},
        {u"a.tar.gz", FileKindNone},  {u"/f/.pdf", FileKindPDF}, {u"/dir.zip/file", FileKindNone},
        {u"noext", FileKindNone},     {u"..", FileKindNone},     {u"x.", FileKindNone},
    };
    for (auto [path, kind] : cases)
        EXPECT_EQ(fileKindForExtension(path), kind) << std::string(path, path + std::char_traits<char16_t>::length(path));
    EXPECT_FALSE(isSupportedExtension(u"README"));
    EXPECT_TRUE(isSupportedExtension(u"/x/y.Docx"));
    // A set drops repeated entries, so equal sizes prove that no extension occurs twice.
    std::set<std::u16string_view> unique;
    for (const auto& row : extensionTable)
        unique.insert(row.extension);
    EXPECT_EQ(unique.size(), extensionTable.size()) << "an extension is listed twice";
}

TEST(RegisteredMessages, NamesAreExactlyAsRegistered) {
    EXPECT_EQ(ID_UWM_PROGRESS_DLG_INIT_ZIP, u"ID_UWM_PROGRESS_DLG_INIT_ZIP{501273AA-C01E-11DB-9F3D-005056C00008}");
    EXPECT_EQ(ID_UWM_PROGRESS_START_PROCESSING, u"ID_UWM_PROGRESS_START_PROCESSING{501273AB-C01E-11DB-9F3D-005056C00008}");
    EXPECT_EQ(ID_UWM_PROGRESS_STOP_PROCESSING, u"ID_UWM_PROGRESS_STOP_PROCESSING{501273AC-C01E-11DB-9F3D-005056C00008}");
    std::set<std::u16string_view> unique(registeredMessageNames.begin(), registeredMessageNames.end());
    EXPECT_EQ(unique.size(), registeredMessageNames.size()) << "two messages share a name";
}

TEST(RegistryNames, EveryValueNameOnce) {
    std::set<std::u16string_view> unique(registryValueNames.begin(), registryValueNames.end());
    EXPECT_EQ(unique.size(), registryValueNames.size()) << "a value name is listed twice";
    // Pins index 3 to the Explorer subkey; the subkeys are addressed by position, so reordering
    // them would redirect settings.
    EXPECT_EQ(std::u16string(registryRootPath) + std::u16string(contextSubkeys[3]), u"Software\\Alderwyn\\Trimora\\9.0\\Shell");
}

TEST(DefaultModifiers, StartWithTheEnglishTextsAndCanBeReplaced) {
    EXPECT_EQ(defaultCopyModifier(), u" (Trimora Copy)");
    EXPECT_EQ(defaultBackupModifier(), u" (Trimora Backup)");
    setDefaultModifiers(u" (Kopie)", u" (Sicherung)");
    EXPECT_EQ(defaultCopyModifier(), u" (Kopie)");
    EXPECT_EQ(defaultBackupModifier(), u" (Sicherung)");
    // Restores the English texts, since the replacement outlives this test and would reach later
    // ones in the same process.
    setDefaultModifiers(u" (Trimora Copy)", u" (Trimora Backup)");
}
