/*
 * Checks reading, editing and saving of profile files against exact bytes, using a real file in a
 * temporary folder. The central test adds an entry, saves, loads again and deletes the entry, and
 * expects the original bytes for each form of file in its list. The others cover lookup rules,
 * UTF-16 text and the form of a changed line.
 */
#include <gtest/gtest.h>

#include "NotesIniText.h"
#include "TRMANotesHelper/ini/ProfileFile.h"
#include "TestSupport.h"
#include "platform/os/Files.h"

namespace {

class ProfileFileTest : public ::testing::Test {
protected:
    // Also puts the file in place for a later save, which opens an existing file and does not
    // create one.
    ProfileFile load(const std::string& bytes) {
        trmtest::writeFile(path(), bytes);
        ProfileFile file;
        EXPECT_EQ(ProfileFile::load(wide(), file), os::ERROR_SUCCESS_);
        return file;
    }
    std::filesystem::path path() const { return dir_ / "notes.ini"; }
    std::u16string wide() const { return os::fromNativePath(path().string()); }

    trmtest::TempDir dir_;
};

// The key occurs before any section, in another section and twice in the wanted one. "[ notes ]"
// matches despite its blanks and case, its first entry wins, and the later "[Notes]" is not
// consulted.
TEST_F(ProfileFileTest, ReadsTheFirstSectionsKeyWithoutBlanksQuotesOrCase) {
    const ProfileFile file = load(
        "AddinMenus=outside\r\n[Other]\r\nAddinMenus=other\r\n[ notes ]\r\n; a comment\r\n  addinmenus = \"a.so,b.so\"  \r\n"
        "AddinMenus=second\r\n[Notes]\r\nEmpty=\r\n");
    EXPECT_EQ(file.getString(u"Notes", u"AddinMenus"), u"a.so,b.so");
    EXPECT_EQ(file.getString(u"Notes", u"Missing"), std::nullopt);
    EXPECT_EQ(file.getString(u"Nowhere", u"AddinMenus"), std::nullopt);
    EXPECT_EQ(file.getString(u"Other", u"addinmenus"), u"other");
}

// Adding an entry and deleting it again gives back every byte, whatever the file's form.
TEST_F(ProfileFileTest, AddingThenDeletingRestoresTheFile) {
    // Each form takes a different way through setString: a section with or without a final break,
    // a header alone, no such section, or no text at all.
    const std::string files[] = {
        "[Notes]\r\nKitType=1\r\nDirectory=C:\\Data\r\n\r\n[Other]\r\nX=1\r\n",
        "[Notes]\nKitType=1\n",
        "[Notes]\r\nKitType=1",          // no break after the last line
        "[Notes]",
        "[Notes] ; the client's\n",        // text after the header's bracket is the file's own
        "[Notes]\r\nKitType=1\r",        // a last line ending in a lone carriage return
        "[Notes]\nKitType=1\r",
        "[Other]\r\nX=1\r\n",            // no Notes section: adding one and taking it out again
        "[Other]\nX=1",
        "",
        "[Notes]\r\nKitType=1\r\n\xE9t\xE9=\x81\x8D\r\n",  // ANSI bytes, some no character of the code page
        utf16File(u"[Notes]\r\nKitType=1\r\nDirectory=/home/\u0416/notes/data\r\n"),
        utf16File(u"[Other]\nX=\u4E2D"),
    };
    for (const auto& original : files) {
        ProfileFile file = load(original);
        ASSERT_EQ(file.setString(u"Notes", u"AddinMenus", u"/opt/a.so"), os::ERROR_SUCCESS_);
        ASSERT_EQ(file.save(wide()), os::ERROR_SUCCESS_);
        ProfileFile again = load(trmtest::readFile(path()));
        EXPECT_EQ(again.getString(u"Notes", u"AddinMenus"), u"/opt/a.so") << original;
        // Other entries must survive the save. The second search is for UTF-16 files, where a zero
        // byte follows each of these letters; its length is given because the literal contains
        // zeros.
        EXPECT_EQ(again.getString(u"Notes", u"KitType").has_value(), original.find("KitType") != std::string::npos ||
                                                                          original.find(std::string("K\0i\0t", 5)) != std::string::npos);
        ASSERT_EQ(again.setString(u"Notes", u"AddinMenus", std::nullopt), os::ERROR_SUCCESS_);
        // Compares the bytes in memory; the file on disk still holds the added entry.
        EXPECT_EQ(again.bytes(), original);
    }
}

TEST_F(ProfileFileTest, AUnicodeFileKeepsItsEncoding) {
    ProfileFile file = load(utf16File(u"[Notes]\r\nDirectory=/home/\u0416\r\n"));
    EXPECT_EQ(file.getString(u"Notes", u"Directory"), u"/home/\u0416");
    ASSERT_EQ(file.setString(u"Notes", u"AddinMenus", u"/opt/\u4E2D.so"), os::ERROR_SUCCESS_);
    EXPECT_EQ(file.bytes(), utf16File(u"[Notes]\r\nDirectory=/home/\u0416\r\nAddinMenus=/opt/\u4E2D.so\r\n"));

    // One extra byte makes the length odd.
    trmtest::writeFile(path(), utf16File(u"[Notes]") + "\n");  // half a code unit at the end
    ProfileFile broken;
    EXPECT_EQ(ProfileFile::load(wide(), broken), os::ERROR_INVALID_DATA);
}

// The section and key are passed in another case than the file has, and the file's spelling and
// the blanks around the value must stay.
TEST_F(ProfileFileTest, ChangingAValueKeepsTheLinesForm) {
    ProfileFile file = load("[Notes]\r\n  AddinMenus = x.dll  \r\nZ=1\r\n");
    ASSERT_EQ(file.setString(u"notes", u"ADDINMENUS", u"x.dll,y.dll"), os::ERROR_SUCCESS_);
    EXPECT_EQ(file.bytes(), "[Notes]\r\n  AddinMenus = x.dll,y.dll  \r\nZ=1\r\n");
    // Neither refused value may change the text: one has a character outside the code page, the
    // other a break that would add an entry of its own.
    EXPECT_EQ(file.setString(u"Notes", u"AddinMenus", u"\u4E2D.dll"), os::ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(file.setString(u"Notes", u"AddinMenus", u"a\r\nEvil=1"), os::ERROR_NO_UNICODE_TRANSLATION);
    // This character is in the code page, as the single byte 0xF6.
    EXPECT_EQ(file.setString(u"Notes", u"AddinMenus", u"C:\\J\u00F6rg\\x.dll"), os::ERROR_SUCCESS_);
    EXPECT_EQ(file.bytes(), "[Notes]\r\n  AddinMenus = C:\\J\xF6rg\\x.dll  \r\nZ=1\r\n");
}

} // namespace
