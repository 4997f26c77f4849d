/*
 * Checks size texts, free zip names, folder listing and text shortening. The size and shortening
 * tests run on values alone, with a fixed number format and a fit test that counts characters, so
 * neither locale nor fonts affect them. The folder tests work on real files in a temporary
 * directory that each test gets anew through the fixture.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/os/Files.h"
#include "workflow/common/Ellipsize.h"
#include "workflow/common/FolderEntries.h"
#include "workflow/common/SizeText.h"
#include "workflow/common/ZipName.h"

namespace {

std::u16string u16(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }

TEST(SizeText, UnitsGroupingAndRoundingInEnglishUnitedStates) {
    const NumberFormat enUS; // the defaults are English (United States)
    struct Case {
        bool allowMegabytes;
        std::int64_t size;
        std::u16string expected;
    };
    // The cases sit on the borders between units and on the rounding steps. 5243 is the smallest
    // excess over 1 MiB that shows as 0.01: 5243 * 200 is just above 1048576, while 5242 * 200 is
    // below it.
    const Case cases[] = {
        {true, 0, u"0 bytes"},
        {true, 1023, u"1023 bytes"},
        {true, -5000, u"-5000 bytes"},
        {true, 1024, u"1 KB"},
        {true, 1535, u"1 KB"},
        {true, 1536, u"2 KB"}, // half rounds away from zero
        {true, 1048575, u"1,024 KB"},
        {false, 5242880, u"5,120 KB"},
        {false, 1073741824, u"1,048,576 KB"},
        {true, 1048576, u"1.00 MB"},
        {true, 1572864, u"1.50 MB"},
        {true, 1048576 + 5243, u"1.01 MB"}, // 1.005000... MB rounds up
        {true, 1048576 * 2 - 1, u"2.00 MB"}, // the carry reaches the whole part
        {true, std::int64_t{5} << 40, u"5,242,880.00 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFileSize(c.allowMegabytes, c.size, enUS), c.expected) << c.size;
}

TEST(SizeText, OtherSeparatorsAndGroupSizes) {
    NumberFormat german;
    german.decimalSeparator = u",";
    german.thousandSeparator = u".";
    EXPECT_EQ(formatFileSize(true, 1572864, german), u"1,50 MB");
    EXPECT_EQ(formatFileSize(false, 5242880, german), u"5.120 KB");

    NumberFormat indian; // 3 then groups of 2
    indian.grouping = {3, 2};
    // Multiplying by 1024 makes the KB value exactly 1234567, so only the grouping is tested here.
    EXPECT_EQ(formatFileSize(false, std::int64_t{1234567} * 1024, indian), u"12,34,567 KB");

    NumberFormat plain;
    // The thousand separator is still a comma, but without group sizes it is not used.
    plain.grouping.clear();
    EXPECT_EQ(formatFileSize(false, 5242880, plain), u"5120 KB");
}

// A new object is made for each test, so files written by one test do not count as taken names in
// another.
class FolderTest : public ::testing::Test {
protected:
    trmtest::TempDir dir;
    // Must stay below dir: members are initialized in the order of their declaration, and this one
    // reads dir's path.
    std::u16string folder = u16(dir.path());
};

TEST_F(FolderTest, ZipNamesCountOnPastTakenNames) {
    const std::u16string file = u"/elsewhere/docs/report.final.pptx";
    // Only the last extension is dropped, so "report.final" keeps its inner dot.
    EXPECT_EQ(makeZipName(folder, file), folder + u"/report.final.zip");
    EXPECT_EQ(makeZipName(folder + u"/", file), folder + u"/report.final.zip"); // no doubled "/"
    trmtest::writeFile(dir / "report.final.zip", "x");
    std::filesystem::create_directory(dir / "report.final (2).zip"); // a folder takes the name too
    // The plain name and number 2 are both taken by now, one by a file and one by a folder, so the
    // count has to reach 3.
    EXPECT_EQ(makeZipName(folder, file), folder + u"/report.final (3).zip");
    EXPECT_EQ(makeZipName(folder, u"noextension"), folder + u"/noextension.zip");
}

TEST_F(FolderTest, FolderEntriesListPlainFilesAndTellOfSubfolders) {
    trmtest::writeFile(dir / "a.pptx", "a");
    trmtest::writeFile(dir / "b.txt", "b");
    // Starts as true to show that the listing resets it; the "kept" entry shows that the list is
    // appended to, not replaced.
    bool hasSubfolders = true;
    std::vector<std::u16string> list{u"kept"};
    listFolderEntries(folder, &list, hasSubfolders);
    EXPECT_FALSE(hasSubfolders);
    // The order in which a directory lists its entries is not fixed, so the new entries are
    // sorted, leaving out "kept" at the front.
    std::sort(list.begin() + 1, list.end());
    EXPECT_EQ(list, (std::vector<std::u16string>{u"kept", folder + u"/a.pptx", folder + u"/b.txt"}));

    std::filesystem::create_directory(dir / "sub");
    list.clear();
    listFolderEntries(folder, &list, hasSubfolders);
    EXPECT_TRUE(hasSubfolders);
    // Still two entries: the subfolder sets the flag but is not listed itself.
    EXPECT_EQ(list.size(), 2u);

    // The flag is true from the call before, so the false below proves that it is reset even when
    // the path is refused; the list stays as it was.
    listFolderEntries(folder + u"/a.pptx", &list, hasSubfolders); // a file is no folder
    EXPECT_FALSE(hasSubfolders);
    EXPECT_EQ(list.size(), 2u);

    EXPECT_TRUE(pathIsFolder(folder));
    EXPECT_FALSE(pathIsFolder(folder + u"/a.pptx"));
    EXPECT_FALSE(pathIsFolder(folder + u"/missing"));

    std::u16string path = folder + u"/a.pptx";
    stripPath(path);
    EXPECT_EQ(path, u"a.pptx");
}

// Dropped folders give their files in their place; a list file's folders give theirs after the
// other lines. Either way a subfolder is told of, and a missing path stays as given.
TEST_F(FolderTest, FoldersAreReplacedByTheirFilesInPlaceOrAfterTheOtherPaths) {
    std::filesystem::create_directories(dir / "f/sub");
    trmtest::writeFile(dir / "f/x.docx", "x");
    // The folder stands between the two other paths, so the two placements give different orders.
    const std::vector<std::u16string> given{folder + u"/a.pptx", folder + u"/f", folder + u"/missing.pdf"};
    trmtest::writeFile(dir / "a.pptx", "a");

    const ExpandedPaths inPlace = expandFolders(given, FolderFilesPlace::InPlace);
    EXPECT_EQ(inPlace.files, (std::vector<std::u16string>{folder + u"/a.pptx", folder + u"/f/x.docx", folder + u"/missing.pdf"}));
    EXPECT_TRUE(inPlace.hasSubfolders);
    // The missing path is no folder, so it is never listed and causes no message.
    EXPECT_TRUE(inPlace.unreadable.empty());

    const ExpandedPaths after = expandFolders(given, FolderFilesPlace::AfterTheOtherPaths);
    EXPECT_EQ(after.files, (std::vector<std::u16string>{folder + u"/a.pptx", folder + u"/missing.pdf", folder + u"/f/x.docx"}));
    EXPECT_TRUE(after.hasSubfolders);
}

// Fits when the text has at most `room` characters.
struct CharacterRoom : IStringRectFitTest {
    // Stands in for font metrics: every character counts as one unit wide and the rectangle is
    // ignored.
    explicit CharacterRoom(std::size_t r) : room(r) {}
    bool fits(const std::u16string& text, const TextRectangle&) const override { return text.size() <= room; }
    std::size_t room;
};

TEST(Ellipsize, ShortensInTheMiddleAlternatingFromTheLeft) {
    const std::u16string name = u"ABCDEFGHIJKL"; // 12 characters
    const TextRectangle rect;
    EXPECT_EQ(ellipsizeToFit(name, rect, CharacterRoom(12)), name);
    EXPECT_EQ(ellipsizeToFit(name, rect, CharacterRoom(11)), u"ABCDE...JKL");
    // The first step leaves 11 characters; from here each further one comes off alternately, E
    // before the dots, then J after them, then D before them.
    EXPECT_EQ(ellipsizeToFit(name, rect, CharacterRoom(10)), u"ABCD...JKL");
    EXPECT_EQ(ellipsizeToFit(name, rect, CharacterRoom(9)), u"ABCD...KL");
    EXPECT_EQ(ellipsizeToFit(name, rect, CharacterRoom(8)), u"ABC...KL");
    // Not even the dots fit in no room, yet the loop ends there and returns them.
    EXPECT_EQ(ellipsizeToFit(name, rect, CharacterRoom(0)), u"...");
    // Two characters grow to three, because the first step puts in the dots whatever the length of
    // the text.
    EXPECT_EQ(ellipsizeToFit(u"ab", rect, CharacterRoom(0)), u"...");
    // Prefix and suffix take room but are not returned.
    EXPECT_EQ(ellipsizeToFit(name, rect, CharacterRoom(13), u"[", u"]"), u"ABCDE...JKL");
}

} // namespace
