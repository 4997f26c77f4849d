/*
 * Checks the table file format from both sides: what the parser makes of good lines, which message
 * a bad line gets, and that an escaped text reads back unchanged. The markers and the removal of
 * access keys are tested here as well, on texts given directly, without a file.
 */
#include <gtest/gtest.h>

#include "i18n/AccessKey.h"
#include "i18n/tablefile/TableFile.h"
#include "i18n/tablefile/TextMarkers.h"

TEST(TableFile, ReadsNamesTextsAndEscapes) {
    // One file with the variations an editor may leave: a byte order mark, both kinds of line end,
    // a blank line, blanks around a name or text, and no line end after the last entry.
    const std::string content = "\xEF\xBB\xBF# comment = not an entry\r\n"
                                "\n"
                                "IDS_A = Open\r\n"
                                "  IDS_B=The folder:\\r\\n%1\\r\\nRemove it?   \n"
                                "IDS_C = \\u0020(Copy)\n"
                                "IDS_D = a\\\\b\\tc = d # not a comment\n"
                                "IDS_E =\n"
                                "IDS_F = Gr\xC3\xB6\xC3\x9F" "e \xE6\x96\x87\\u4EF6";
    const i18n::TableFile file = i18n::parseTableFile(content, "de.txt", "de");
    // An assertion, because the checks below index the entries.
    ASSERT_EQ(file.entries.size(), 6u);
    EXPECT_EQ(file.entries[0].name, "IDS_A");
    EXPECT_EQ(file.entries[0].line, 3);
    EXPECT_EQ(file.entries[1].text, u"The folder:\r\n%1\r\nRemove it?");
    EXPECT_EQ(file.entries[2].text, u" (Copy)");
    // Only the first "=" separates name and text, and "#" starts a comment only at the beginning
    // of a line.
    EXPECT_EQ(file.entries[3].text, u"a\\b\tc = d # not a comment");
    EXPECT_EQ(file.entries[4].text, u"");
    EXPECT_EQ(file.entries[5].text, u"Größe 文件");
    // Six entries, the comment and the blank line.
    EXPECT_EQ(file.lines.size(), 8u);
    // find points into entries and does not hand out a copy.
    EXPECT_EQ(file.find("IDS_C"), &file.entries[2]);
}

TEST(TableFile, AMalformedLineIsRefusedWithItsFileAndLine) {
    struct Case {
        std::string line;
        std::string message;
    };
    // The bad line always comes second, after a valid IDS_OK, which gives the duplicate something
    // to collide with. The bytes F6 and DF are Latin-1 letters and no valid UTF-8. The last case
    // has a real tab in the text, where the escape \t would be accepted.
    const Case cases[] = {
        {"IDS_A = Gr\xF6\xDF" "e", "de.txt:2: not valid UTF-8"},
        {"IDS_A Open", "de.txt:2: expected NAME = text"},
        {"IDS A = Open", "de.txt:2: \"IDS A\" is not an id name"},
        {"1IDS = Open", "de.txt:2: \"1IDS\" is not an id name"},
        {"IDS_OK = again", "de.txt:2: IDS_OK stands here and on line 1"},
        {"IDS_A = a\\qb", "de.txt:2: unknown escape \\q"},
        {"IDS_A = ends in \\", "de.txt:2: a backslash ends the text"},
        {"IDS_A = \\u12G4", "de.txt:2: \\u needs four hex digits"},
        {"IDS_A = \\u12", "de.txt:2: \\u needs four hex digits"},
        {"IDS_A = \\uD800 alone", "de.txt:2: an unpaired surrogate"},
        {"IDS_A = a\tb", "de.txt:2: a control character"},
    };
    for (const auto& c : cases) {
        try {
            i18n::parseTableFile("IDS_OK = fine\n" + c.line + "\n", "de.txt", "de");
            // Reached only if the parser did not throw.
            ADD_FAILURE() << c.line << " was taken";
        } catch (const i18n::TableFileError& e) {
            // Compares just the beginning, so a message may go on with further detail.
            EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
        }
    }
}

TEST(TableFile, EscapedTextsReadBackTheSame) {
    // Each text has something that would be lost or refused if written plainly: outer blanks, a
    // backslash, line breaks, a tab or a control character.
    for (const std::u16string text : {u" (Copy) ", u"a\\b\r\n%1\t", u"\u00DCbersicht \u6587\u4EF6", u"x\x01y"}) {
        const std::string line = "IDS_X = " + i18n::escapeTableText(text);
        EXPECT_EQ(i18n::parseTableFile(line, "x.txt", "x").entries.at(0).text, text) << line;
    }
}

TEST(TextMarkers, PlaceholdersAccessKeysLineBreaksAndLinks) {
    // Of the four places with "&" only "&Save" is an access key: "&&" is an ampersand and "& " is
    // plain text. The second "%1" comes from inside the link.
    const auto markers = i18n::textMarkers(u"&Save %2 of %1 in {0} (%s, %.f%%)\r\n<A HREF=\"%1\">Why?</A> R&&D & co");
    EXPECT_EQ(markers.placeholders, (std::vector<std::u16string>{u"%%", u"%1", u"%1", u"%2", u"{0}"}));
    EXPECT_EQ(markers.conversions, (std::vector<std::u16string>{u"%s", u"%.f"}));
    EXPECT_EQ(markers.accessKeys, 1);
    EXPECT_EQ(markers.lineFeeds, 1);
    EXPECT_EQ(markers.carriageReturns, 1);
    EXPECT_EQ(markers.linkTags, 2);
    // Word order may change; a lost or added marker may not.
    EXPECT_EQ(i18n::textMarkers(u"%1 von %2"), i18n::textMarkers(u"%2 of %1"));
    EXPECT_NE(i18n::textMarkers(u"%1 von"), i18n::textMarkers(u"%2 of %1"));
    // The same two conversions in another order are a difference, since the values are filled in
    // by position.
    EXPECT_NE(i18n::textMarkers(u"%d von %s"), i18n::textMarkers(u"%s of %d"));
    EXPECT_NE(i18n::textMarkers(u"Datei"), i18n::textMarkers(u"&File"));
    // A percent sign of its own is no placeholder.
    EXPECT_TRUE(i18n::textMarkers(u"%").placeholders.empty());
    EXPECT_TRUE(i18n::textMarkers(u"50% done").placeholders.empty());
}

TEST(AccessKey, RemovedWithTheBracketsOfBracketedKeys) {
    EXPECT_EQ(i18n::withoutAccessKey(u"&Open"), u"Open");
    // A doubled "&" becomes one, and a single one at the end is dropped.
    EXPECT_EQ(i18n::withoutAccessKey(u"R&&D && co&"), u"R&D & co");
    EXPECT_EQ(i18n::withoutAccessKey(u"\u30D5\u30A1\u30A4\u30EB(&F)..."), u"\u30D5\u30A1\u30A4\u30EB...");
    // The brackets hold more than the key's one letter, so they belong to the text and stay.
    EXPECT_EQ(i18n::withoutAccessKey(u"Save (&as)"), u"Save (as)");
}
