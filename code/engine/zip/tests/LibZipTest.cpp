/*
 * Exercises LibZip, which addresses entries by their raw bytes, written as escaped names so that
 * any byte survives the trip through UTF-16. The tests cover the escaping itself, then lookup and
 * extraction, then changes committed and read back by a second LibZip, Python and unzip, and last
 * the refusal of damaged files. Several answers differ from ChilkatZip's: lookup is
 * case-sensitive, and replacing a missing entry throws.
 */
#include <gtest/gtest.h>

#include "ZipFixture.h"
#include "ZipTestHelpers.h"
#include "engine/streams/TempFile.h"
#include "engine/zip/LibZip.h"

namespace {

using namespace ziptest;
using zipfixture::Entry;

class LibZipTest : public TempFolderTest {};

// A byte outside 0x20 to 0x7E becomes "?" and two upper-case hex digits. The question mark is
// escaped too, as ?3F, or a raw "?E9" could not be told from an escaped byte 0xE9.
TEST(LibZipNames, EscapeEveryByteThatIsNotPrintableAscii) {
    struct Row {
        std::string raw;
        std::u16string escaped;
    } rows[] = {
        {"word/document.xml", u"word/document.xml"},
        {"caf\xE9.txt", u"caf?E9.txt"},
        {"a?b.txt", u"a?3Fb.txt"},
        {"\xC3\xA9\x7F\x1F ~", u"?C3?A9?7F?1F ~"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(LibZip::escapeName(r.raw), r.escaped);
        EXPECT_EQ(LibZip::unescapeName(r.escaped), r.raw);
    }
    // The explicit length 2 keeps the zero byte that "?zz" yields; without it the expected string
    // would end after 0xE9.
    EXPECT_EQ(LibZip::unescapeName(u"?e9?zz"), std::string("\xE9\x00", 2)); // lower-case digits; others count 0
    // A question mark without two characters after it stands for itself.
    EXPECT_EQ(LibZip::unescapeName(u"end?"), "end?");
}

TEST_F(LibZipTest, FindsRawNamesListsFilesAndExtracts) {
    const auto path = write("r.zip", zipfixture::build({
                                         Entry{"caf\xE9.txt", "coffee"},
                                         Entry{"a?b.txt", "question"},
                                         Entry{"docs/", "", 0},
                                         Entry{"odd/", "not a folder", 0},
                                         Entry{"empty.bin", "", 0},
                                     }));
    LibZip zip(path);
    zip.open();
    std::vector<std::u16string> names;
    zip.listEntries(names);
    // A trailing slash alone does not make a folder: "docs/" is empty and left out, "odd/" has
    // data and is listed, and empty.bin is listed although it has no data.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"caf?E9.txt", u"a?3Fb.txt", u"odd/", u"empty.bin"}));
    EXPECT_TRUE(zip.exists(u"caf?E9.txt"));
    EXPECT_FALSE(zip.exists(u"CAF?E9.TXT")); // exact bytes only

    TempFile target;
    zip.extractEntry(u"caf?E9.txt", target);
    EXPECT_EQ(trmtest::readFile(narrow(target.getPath())), "coffee");
    zip.extractEntry(u"empty.bin", target);
    EXPECT_EQ(trmtest::readFile(narrow(target.getPath())), "");
    EXPECT_EQ(thrownDetail<EntryInZipNotFoundException>([&] { zip.extractEntry(u"none", target); }), u"none");
    EXPECT_EQ(thrownDetail<EntryInZipNotFoundException>([&] { zip.replaceEntry(path, u"none.txt"); }), u"none.txt");
    zip.deleteEntry(u"none.txt"); // no error
    zip.deleteEntry(u"a?3Fb.txt");
    // The deletion shows at once in lookups, without a commit.
    EXPECT_FALSE(zip.exists(u"a?3Fb.txt"));
    EXPECT_TRUE(zip.exists(u"empty.bin"));
}

// Entries as archivers write them: an extended timestamp beside the DOS time, and DOS attributes
// (archive bit) from a DOS host. A replaced entry's new time must show in every field readers
// use, and its attributes must not become those of the private temporary file it came from.
TEST_F(LibZipTest, ReplacedEntriesKeepTheirTimeOnlyWhenAskedAndTheirAttributesAlways) {
    // The value is 10:15:30 UTC on that day, the same clock time the DOS field shows in the
    // listing below.
    const std::string timestamp = zipfixture::extendedTimestamp(1592216130); // 2020-06-15
    const std::string original = zipfixture::build({
        Entry{.name = "caf\xE9.txt", .data = "coffee", .externalAttributes = 0x20, .extra = timestamp},
        Entry{.name = "b.txt", .data = "bee", .extra = timestamp},
        Entry{.name = "c.txt", .data = "sea"},
    });
    // Each pass writes the original archive anew, so the second does not start from the first
    // one's result.
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        const auto path = write("t.zip", original);
        const auto source = write("new.txt", "new coffee");
        // The source was last written in 2001 (local time 2001-09-09 ...).
        ASSERT_EQ(os::setFileTimes(source, 1000000000LL * 1000000000LL, 1000000000LL * 1000000000LL), 0u);
        LibZip zip(path);
        zip.open();
        zip.replaceEntry(source, u"caf?E9.txt");
        // The committed archive is expected to list this entry as b.txt still, so a rename request
        // does not show in the result.
        zip.renameEntry(u"b.txt", u"x.txt");
        zip.deleteEntry(u"c.txt");
        zip.commit(keep);

        LibZip again(path);
        again.open();
        std::vector<std::u16string> names;
        again.listEntries(names);
        // The replaced entry keeps its place at the front instead of moving to the end.
        EXPECT_EQ(names, (std::vector<std::u16string>{u"caf?E9.txt", u"b.txt"}));
        TempFile target;
        again.extractEntry(u"caf?E9.txt", target);
        EXPECT_EQ(trmtest::readFile(narrow(target.getPath())), "new coffee");
        const std::string listing = pythonListing(dir / "t.zip");
        EXPECT_NE(listing.find(keep ? "|2020-06-15 10:15:30|" : "|2001-09-0"), std::string::npos) << listing;
        // An untouched entry keeps its time in both passes, whatever commit was told.
        EXPECT_NE(listing.find("b.txt|3|8|2020-06-15 10:15:30|"), std::string::npos) << listing;
        // Host system, external attributes and whether a "UT" field is left, per entry.
        const auto fields = trmtest::run({trmtest::python(), "-c",
                                          "import zipfile,sys\n"
                                          "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                          "  print(i.create_system, hex(i.external_attr), b'UT' in i.extra)\n",
                                          (dir / "t.zip").string()});
        // Without keep, the replaced entry loses its "UT" field, since readers that prefer it
        // would go on showing 2020. Its attributes stay 0x20 either way, and b.txt keeps its field
        // in both passes.
        EXPECT_EQ(fields.output, keep ? "0 0x20 True\n0 0x0 True\n" : "0 0x20 False\n0 0x0 True\n");
        const auto unzip = trmtest::run({"unzip", "-l", (dir / "t.zip").string()});
        // The pattern runs on into the name because b.txt has the same date and would otherwise
        // satisfy the search.
        EXPECT_NE(unzip.output.find(keep ? "2020-06-15 10:15   caf" : "2001-09-0"), std::string::npos) << unzip.output;
    }
}

TEST_F(LibZipTest, DamagedArchivesAreRefusedAtOpen) {
    // Bytes 10 to 29 lie inside the 30-byte fixed part of the local header, so the signature
    // survives while everything behind it moves up by 20 bytes and the recorded offsets no longer
    // fit.
    std::string bytes = zipfixture::build({Entry{"a.txt", "aaaa", 0}});
    bytes.erase(10, 20); // the directory points past the data it names
    const auto path = write("bad.zip", bytes);
    EXPECT_EQ(thrownDetail<ZipFileNotFoundException>([&] { LibZip(path).open(); }), u"[Zip archive inconsistent," + path + u"]");
    EXPECT_THROW(LibZip(write("text.zip", "text")).open(), ZipFileNotFoundException);
}

} // namespace
