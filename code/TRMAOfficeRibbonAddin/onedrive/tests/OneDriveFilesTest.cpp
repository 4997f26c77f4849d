/*
 * Tests the ".dat" and ".ini" readers on files written to a temporary folder: the fixtures build
 * the bytes, write stores them and returns the path, and create reads them back. The ".dat" tests
 * fix the length rule, the choice of records and the error texts. The ".ini" test checks the line
 * pattern on single lines first, then a whole file.
 */
#include <gtest/gtest.h>

#include "OneDriveFixtures.h"
#include "TRMAOfficeRibbonAddin/onedrive/OneDriveDatFile.h"
#include "TRMAOfficeRibbonAddin/onedrive/OneDriveIniFile.h"
#include "TestSupport.h"
#include "platform/os/Files.h"

using namespace onedrivetest;

namespace {

class OneDriveFilesTest : public ::testing::Test {
protected:
    std::u16string write(const std::string& name, const std::string& bytes) {
        trmtest::writeFile(dir_ / name, bytes);
        return os::fromNativePath((dir_ / name).string());
    }
    // An empty result means that create succeeded; an exception of another type is not caught and
    // fails the test.
    static std::string errorOf(const std::u16string& path) {
        try {
            OneDriveDatFile::create(path);
        } catch (const OneDriveDatFileError& e) {
            return e.what();
        }
        return "";
    }

    trmtest::TempDir dir_;
};

TEST_F(OneDriveFilesTest, DatFileLengthMustBeHeaderPlusWholeRecords) {
    const std::string lengthError = "Stream length does not match expectations for OneDrive data file";
    // The three lengths are shorter than the header, one byte past it, and one byte short of a
    // whole record.
    EXPECT_EQ(errorOf(write("a.dat", std::string(280, 'x'))), lengthError);
    EXPECT_EQ(errorOf(write("b.dat", std::string(537, 'x'))), lengthError);
    EXPECT_EQ(errorOf(write("c.dat", std::string(536 + 1159, 'x'))), lengthError);
    EXPECT_EQ(errorOf(os::fromNativePath((dir_ / "missing.dat").string())), lengthError);
    // A header alone is a valid file with no folders, so the lookup gives null instead of
    // throwing.
    EXPECT_EQ(OneDriveDatFile::create(write("d.dat", std::string(536, 'x')))->findFolder(std::string_view(id('1'))), nullptr);
}

TEST_F(OneDriveFilesTest, DatFileIndexesFolderRecordsOnly) {
    // 488 units are (1160 - 184) / 2, the whole space from the name's offset to the record's end.
    const std::u16string longName(488, u'n');  // fills the record, no terminator
    Folder other{id('9'), id('0'), u"not a folder", 3};
    // The id ending in "g" does not stop create; it is refused only when findFolder reads that
    // record. The explicit length 7 keeps the NUL inside the name, which must be cut to "abc".
    const auto dat = OneDriveDatFile::create(write(
        "f.dat", datFile({{id('1'), id('0'), u"First"}, other, {id('2'), id('1'), longName}, {id('1'), id('0'), u"Later"},
                          {std::string(31, 'a') + "g", id('0'), u"Bad id"}, {id('3'), id('0'), std::u16string(u"abc\0def", 7)}})));
    EXPECT_EQ(dat->findFolder(std::string_view(id('9'))), nullptr);
    // Uses the UTF-16 overload on the id that occurs twice, so it also shows that the later record
    // wins.
    const auto later = dat->findFolder(std::u16string_view(u"11111111111111111111111111111111"));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->name, u"Later");
    EXPECT_EQ(later->parentId, id('0'));
    EXPECT_EQ(dat->findFolder(std::string_view(id('2')))->name, longName);
    EXPECT_EQ(dat->findFolder(std::string_view(id('3')))->name, u"abc");
    try {
        dat->findFolder(std::string_view(std::string(31, 'a') + "g"));
        FAIL() << "a record with a bad id was read";
    } catch (const OneDriveDatFileError& e) {
        EXPECT_STREQ(e.what(), "Invalid ID in folder record");
    }
}

TEST_F(OneDriveFilesTest, IniFileTakesTheLastQuotedTextOfAddedScopeLines) {
    struct Case {
        std::u16string line;
        bool matches;
        std::u16string id = {};
        std::u16string text = {};
    };
    // In the first case "x" and 5 are passed over because only the last pair of quotes counts. In
    // the second the carriage return after the closing quote is trimmed as white space. In the
    // last one the line does not end in a quote.
    const Case cases[] = {
        {u"AddedScope = 1 AbC0 \"x\" 5 \"last\"", true, u"AbC0", u"last"},
        {u"AddedScope=22 ff \" \"\r", true, u"ff", u" "},
        {u"AddedScope = 1 ab \"\"", true, u"ab", u""},
        {u"AddedScope = 1 ab \"x\" tail", false},
        {u"AddedScope = ab \"x\"", false},           // no number
        {u"AddedScope = 1ab \"x\"", false},          // no blank after the number
        {u"AddedScope = 1 zz \"x\"", false},         // no hexadecimal id
        {u"\uFEFFAddedScope = 1 ab \"x\"", false},   // a byte-order mark stays in front
        {u"addedscope = 1 ab \"x\"", false},
        {u"AddedScope = 1 ab \"only one", false},
    };
    for (const auto& c : cases) {
        const auto scope = OneDriveIniFile::parseAddedScope(c.line);
        EXPECT_EQ(scope.has_value(), c.matches) << std::string(c.line.begin(), c.line.end());
        // Reads the scope only when there is one, so a wrong match is reported above without
        // touching an empty optional.
        if (scope && c.matches) {
            EXPECT_EQ(scope->first, c.id);
            EXPECT_EQ(scope->second, c.text);
        }
    }

    // The fixture ends lines in "\r\n" while the reader splits at "\n", so each line arrives with
    // its carriage return.
    const auto ini = OneDriveIniFile::create(write(
        "s.ini", iniFile({u"library = x", u"AddedScope = 1 abc \"first\"", u"AddedScope = 2 abc \"second\""})));
    EXPECT_EQ(ini->findScope(u"abc"), u"second");
    EXPECT_EQ(ini->findScope(u"ABC"), std::nullopt);
    EXPECT_THROW(OneDriveIniFile::create(os::fromNativePath((dir_ / "none.ini").string())), OneDriveIniFileError);
}

} // namespace
