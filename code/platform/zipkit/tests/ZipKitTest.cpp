/*
 * Exercises the zip archive class from end to end: name matching, opening and inflating, local
 * header checks, and changes written back to disk. Tests mostly build an archive in memory with
 * the fixture, write it to a temporary folder and open it by its UTF-16 path. Some first patch
 * single bytes at known offsets to break one field at a time. Changes are queued on the open
 * archive and reach the disk only through writeAndClose, which closes it on success, so tests
 * reopen the file to see the result. Two tests also have Python read what was written, so the kit
 * is not judged by its own reader alone.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ZipFixture.h"
#include "platform/os/Files.h"
#include "platform/zipkit/Archive.h"
#include "platform/zipkit/EntryNames.h"

namespace {

using zipfixture::Entry;

std::u16string wide(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }
// Text that cannot be converted prints as "?", so a failing assertion still gives a message.
std::string narrow(const std::u16string& s) { return os::utf16ToUtf8(s).value_or("?"); }

TEST(ZipKitNames, LookupRules) {
    // Equality ignores case beyond ASCII too, the direction of slashes and leading slashes. A
    // doubled slash inside a name still counts, so "a/b" and "a//b" differ.
    struct Row {
        const char16_t* a;
        const char16_t* b;
        bool equal;
    } rows[] = {
        {u"word/document.xml", u"Word/Document.XML", true},
        {u"word/document.xml", u"word\\document.xml", true},
        {u"word/document.xml", u"//word/document.xml", true},
        {u"\\word/document.xml", u"word/document.xml", true},
        {u"\u00c9t\u00e9.txt", u"\u00e9T\u00c9.TXT", true},
        {u"\u0416.txt", u"\u0436.txt", true},
        {u"word/document.xml", u"word/document.xm", false},
        {u"a/b", u"a//b", false},
    };
    // The message is the first three UTF-16 units, each cut to a char, so a new row needs a first
    // name of at least three units.
    for (const auto& r : rows)
        EXPECT_EQ(zipkit::namesEqual(r.a, r.b), r.equal) << std::string(r.a, r.a + 3);

    struct Pattern {
        const char16_t* name;
        const char16_t* pattern;
        bool match;
    } patterns[] = {
        {u"word/document.xml", u"word/document*.xml", true},
        {u"word/document2.xml", u"word/document*.xml", true},
        {u"Word/Document2.XML", u"word\\document*.xml", true},
        {u"word/document.xml.rels", u"word/document*.xml", false}, // the whole name must match
        {u"word/glossary/document.xml", u"word/*.xml", true},      // "*" also spans folders
        {u"abc", u"*", true},
        {u"", u"*", true},
        {u"abc", u"a*b*c", true},
        {u"aXbYc", u"a*b*c*d", false},
        {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", u"*a*a*a*a*a*a*a*a*c", false}, // no exponential backtracking
    };
    for (const auto& p : patterns)
        EXPECT_EQ(zipkit::matchesPattern(p.name, p.pattern), p.match);
}

class ZipKitTest : public ::testing::Test {
protected:
    // googletest makes a new fixture object for each test, so every test starts with its own
    // folder and file names may repeat between tests.
    trmtest::TempDir dir;
    std::u16string write(const std::string& name, const std::string& bytes) {
        trmtest::writeFile(dir / name, bytes);
        return wide(dir / name);
    }
};

TEST_F(ZipKitTest, ReadsNamesInCodePageOrUtf8AndInflates) {
    Entry arabic{"\xC7\xE1\xD3\xE1\xC7\xE3.txt", "salam"};  // CP1256, no UTF-8 flag
    Entry utf8{"caf\xC3\xA9.txt", "coffee", 0, 0x800};        // flagged UTF-8, stored
    Entry folder{"docs/", "", 0};
    Entry big{"word/document.xml", std::string(100000, 'x')};
    const auto path = write("a.zip", zipfixture::build({arabic, utf8, folder, big}));

    zipkit::Archive zip;
    ASSERT_TRUE(zip.open(path)) << narrow(zip.lastError());
    ASSERT_EQ(zip.entryCount(), 4u);
    EXPECT_EQ(zip.entryName(0), u"\u0627\u0644\u0633\u0644\u0627\u0645.txt");
    EXPECT_EQ(zip.entryName(1), u"caf\u00e9.txt");
    EXPECT_TRUE(zip.isFolder(2));
    EXPECT_FALSE(zip.isFolder(3));
    EXPECT_EQ(zip.compressionMethod(1), 0);
    EXPECT_EQ(zip.compressionMethod(3), 8);
    // findEntry ignores case, while findEntryExact below does not. Both accept a leading slash and
    // backslashes.
    EXPECT_EQ(zip.findEntry(u"/WORD\\Document.Xml"), 3u);
    EXPECT_EQ(zip.findEntry(u"CAF\u00c9.TXT"), 1u);
    EXPECT_FALSE(zip.findEntryExact(u"Word/document.xml"));
    EXPECT_EQ(zip.findEntryExact(u"/word\\document.xml"), 3u);
    // Entries 0 and 1 both end in ".txt"; the lowest index is the answer.
    EXPECT_EQ(zip.firstMatchingEntry(u"*.txt"), 0u);
    EXPECT_FALSE(zip.findEntry(u"missing.xml"));

    std::string bytes;
    ASSERT_TRUE(zip.inflate(3, bytes));
    EXPECT_EQ(bytes, big.data);
    ASSERT_TRUE(zip.inflate(1, bytes));
    EXPECT_EQ(bytes, "coffee");
    // DOS times are local times: what is stored is what is shown, whatever the time zone.
    const zipkit::SystemTime t = zip.lastModified(0);
    // DOS times count seconds in steps of two: the fixture's 15 reads back as 30. Its year field
    // holds 40, counted from 1980.
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}), std::vector<int>({2020, 6, 15, 10, 15, 30}));
    EXPECT_EQ(zip.encryption(), zipkit::Encryption::None);
}

TEST_F(ZipKitTest, RefusesWhatIsNoArchiveAndDataThatBreaksItsStatedSize) {
    zipkit::Archive zip;
    EXPECT_FALSE(zip.open(write("text.zip", "this is no zip archive at all, just text")));
    EXPECT_FALSE(zip.lastError().empty());
    EXPECT_FALSE(zip.open(wide(dir / "missing.zip")));

    // Stored entry whose directory claims fewer bytes than the data holds, and one claiming more.
    std::string archive = zipfixture::build({Entry{"a.bin", std::string(1000, 'a'), 0}, Entry{"b.bin", std::string(1000, 'b')}});
    ASSERT_TRUE(zip.open(write("ok.zip", archive)));
    // One byte below the size of a.bin, so the cap alone makes this sound entry fail.
    zip.setMaxEntrySize(999);
    std::string bytes;
    EXPECT_FALSE(zip.inflate(0, bytes)) << "size cap";
    zip.close();

    // a.bin's directory entry claims 488 uncompressed bytes; its data holds 1000.
    const std::size_t cd = zipfixture::get32(archive, archive.size() - 6);
    std::string lying = archive;
    // Bytes 24 to 27 of a central record hold the uncompressed size, low byte first. 1000 is
    // 0x03E8, so the low byte keeps its value and the second one turns the size into 0x01E8, which
    // is 488.
    lying[cd + 24] = static_cast<char>(0xE8);
    lying[cd + 25] = 0x01;
    // A new object, because the cap of 999 set above would also refuse the 1000 bytes of b.bin,
    // which must still inflate.
    zipkit::Archive z2;
    // Opening succeeds although the size is false; the contradiction shows only when the entry is
    // inflated.
    ASSERT_TRUE(z2.open(write("lying.zip", lying)));
    EXPECT_FALSE(z2.inflate(0, bytes));
    // Whatever was produced before the failure must stay within the claimed size.
    EXPECT_LE(bytes.size(), 488u);
    EXPECT_TRUE(z2.inflate(1, bytes));
}

// The library reads by the directory alone; the kit checks the local headers on request and finds
// the names that occur twice.
TEST_F(ZipKitTest, LocalHeadersAndDuplicateNamesAreChecked) {
    Entry stored{"a.txt", "stored", 0};
    Entry deflated{"b.txt", std::string(500, 'b')};
    zipkit::Archive zip;
    ASSERT_TRUE(zip.open(write("good.zip", zipfixture::build({stored, deflated, Entry{"B.TXT", "x"}}))));
    EXPECT_TRUE(zip.verifyLocalHeaders()) << narrow(zip.lastError());
    // The flag asks for case to be ignored: "b.txt" and "B.TXT" are distinct without it. With it,
    // the later of the two is reported, under its own spelling.
    EXPECT_EQ(zip.firstDuplicateName(false), u"");
    EXPECT_EQ(zip.firstDuplicateName(true), u"B.TXT");
    // 6 bytes of "stored", 500 of b.txt and 1 of B.TXT.
    EXPECT_EQ(zip.totalUncompressedSize(), 507u);

    Entry mismatch = deflated;
    // Only the local header says stored; the directory record and the data stay deflated.
    mismatch.localMethod = 0;
    ASSERT_TRUE(zip.open(write("mismatch.zip", zipfixture::build({stored, mismatch}))));
    EXPECT_FALSE(zip.verifyLocalHeaders());
    EXPECT_EQ(zip.lastError(), u"The entry's local header and its central directory record name different compression methods: b.txt");

    // A local header offset that points at nothing, and a directory that ends early.
    std::string archive = zipfixture::build({stored, deflated});
    const std::size_t cd = zipfixture::get32(archive, archive.size() - 6);
    std::string moved = archive;
    // Skips the first directory record (46 fixed bytes and the 5 of "a.txt") to reach the local
    // header offset at byte 42 of the second. The true offset is 30 + 5 + 6 = 41; 7 lands inside
    // the first local header, where no signature starts.
    moved[cd + 46 + 5 + 42] = 7;
    ASSERT_TRUE(zip.open(write("moved.zip", moved)));
    EXPECT_FALSE(zip.verifyLocalHeaders());
    EXPECT_EQ(zip.lastError(), u"The entry's local header is missing: b.txt");
    std::string shortDirectory = archive;
    // Twelve bytes from the end lies the low byte of the end record's total entry count. 2 minus
    // 10 wraps to 0xF8, so the record announces 248 entries where the directory holds two.
    shortDirectory[archive.size() - 12] = static_cast<char>(shortDirectory[archive.size() - 12] - 10);
    // The library may already refuse such a file when opening it; either outcome passes.
    if (zip.open(write("short.zip", shortDirectory))) {
        EXPECT_FALSE(zip.verifyLocalHeaders());
    }

    // An archive of exactly 65535 entries may state that count without zip64 records.
    std::vector<Entry> most;
    for (int i = 0; i < 0xFFFF; ++i)
        most.push_back(Entry{std::to_string(i), "", 0});
    ASSERT_TRUE(zip.open(write("most.zip", zipfixture::build(most))));
    EXPECT_TRUE(zip.verifyLocalHeaders()) << narrow(zip.lastError());

    // Once changed, the archive no longer matches the file.
    ASSERT_TRUE(zip.open(write("good2.zip", zipfixture::build({stored, deflated}))));
    zip.deleteEntry(0);
    EXPECT_FALSE(zip.verifyLocalHeaders());
}

TEST_F(ZipKitTest, WritesChangesWholeWithoutDataDescriptors) {
    // Three of the entries carry data descriptors. One of those is left alone, one renamed and one
    // deleted, so the rewrite has to drop descriptors from unchanged entries as well.
    std::vector<Entry> entries = {
        Entry{"keep.bin", std::string(5000, 'k'), 8, 0, true},
        Entry{"stored.txt", "stored bytes", 0, 0, false},
        Entry{"old.xml", "<old/>", 8, 0, true},
        Entry{"gone.txt", "bye", 8, 0, true},
        Entry{"\xC7\xE1.txt", "cp1256 name"},
    };
    const auto path = write("w.zip", zipfixture::build(entries));
    const auto extra = write("trm1234.tmp", std::string(2000, 'c'));

    zipkit::Archive zip;
    ASSERT_TRUE(zip.open(path));
    // Indices are looked up by name right before use because a deletion moves later entries down.
    // An entry that is not found would make the dereference undefined.
    ASSERT_TRUE(zip.deleteEntry(*zip.findEntry(u"gone.txt")));
    zip.setEntryName(*zip.findEntry(u"old.xml"), u"new/\u0646\u0627\u0645.xml");
    ASSERT_TRUE(zip.appendFile(extra));
    // An appended file becomes the last entry and is first named after the file, without its
    // folder.
    const std::size_t added = zip.entryCount() - 1;
    EXPECT_EQ(zip.entryName(added), u"trm1234.tmp");
    zip.setEntryName(added, u"docProps/custom.xml");
    // The fourth value is the day; the 2 before it is not part of the date, as the (1980, 1, 1)
    // expected from Python shows.
    zip.setLastModified(added, zipkit::SystemTime{1980, 1, 2, 1, 0, 0, 0, 0});
    ASSERT_TRUE(zip.writeAndClose()) << narrow(zip.lastError());
    EXPECT_FALSE(zip.isOpen());

    // An untouched entry keeps its stored name bytes (no UTF-8 flag): still read in CP1256.
    ASSERT_TRUE(zip.open(path));
    EXPECT_TRUE(zip.findEntryExact(u"\u0627\u0644.txt"));
    zip.close();

    const std::string written = trmtest::readFile(dir / "w.zip");
    for (std::uint16_t f : zipfixture::localFlags(written))
        EXPECT_EQ(f & 8, 0);
    // localFlags stops at the first header with bit 3 set, so the count proves that the walk
    // reached every entry: five at the start, one deleted, one appended.
    EXPECT_EQ(zipfixture::localFlags(written).size(), 5u);

    // testzip checks the CRC of each entry. The listing leaves out index 3, the CP1256 name, which
    // Python would decode as CP437 for lack of the UTF-8 flag.
    const auto py = trmtest::run({trmtest::python(), "-c",
                                  "import zipfile,sys\n"
                                  "z=zipfile.ZipFile(sys.argv[1])\n"
                                  "assert z.testzip() is None\n"
                                  "for i in z.infolist()[:3]+z.infolist()[4:]: print(i.filename, i.compress_type, i.date_time[:3], len(z.read(i)))\n",
                                  (dir / "w.zip").string()});
    ASSERT_EQ(py.exitCode, 0) << py.output;
    // Renaming keeps method, date and data (the 6 bytes of "<old/>"), and the appended file comes
    // out deflated.
    EXPECT_EQ(py.output, "keep.bin 8 (2020, 6, 15) 5000\n"
                         "stored.txt 0 (2020, 6, 15) 12\n"
                         "new/\xD9\x86\xD8\xA7\xD9\x85.xml 8 (2020, 6, 15) 6\n"
                         "docProps/custom.xml 8 (1980, 1, 1) 2000\n");
    const auto unzip = trmtest::run({"unzip", "-t", (dir / "w.zip").string()});
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output;
}

// A file whose name is not UTF-8 goes in under its own bytes, without the UTF-8 flag; the others
// keep the flag.
TEST_F(ZipKitTest, AppendedFilesKeepTheBytesOfTheirNames) {
    const auto path = write("n.zip", zipfixture::build({Entry{"a.txt", "A", 8, 0, true}}));
    zipkit::Archive zip;
    ASSERT_TRUE(zip.open(path));
    // A lone 0xE9 before "." is not valid UTF-8. The byte has to survive the trip through the
    // UTF-16 path, or the file would not be found.
    ASSERT_TRUE(zip.appendFile(write("caf\xE9.txt", "latin-1")));
    ASSERT_TRUE(zip.appendFile(write("\xC3\xA9t\xC3\xA9.txt", "utf-8")));
    ASSERT_TRUE(zip.writeAndClose()) << narrow(zip.lastError());
    // Python decodes names without the UTF-8 flag as CP437, which maps all 256 byte values, so
    // encoding them back gives the stored bytes.
    const auto py = trmtest::run({trmtest::python(), "-c",
                                  "import zipfile,sys\n"
                                  "for i in zipfile.ZipFile(sys.argv[1]).infolist()[1:]:\n"
                                  " utf8=bool(i.flag_bits&0x800)\n"
                                  " print(i.filename.encode('utf-8' if utf8 else 'cp437').hex(), int(utf8))\n",
                                  (dir / "n.zip").string()});
    ASSERT_EQ(py.exitCode, 0) << py.output;
    EXPECT_EQ(py.output, "636166e92e747874 0\nc3a974c3a92e747874 1\n");
}

TEST_F(ZipKitTest, UnchangedArchiveIsStillRewrittenAndSwappedNamesWork) {
    const auto path = write("u.zip", zipfixture::build({Entry{"a.txt", "A", 8, 0, true}, Entry{"b.txt", "B", 8, 0, true}}));
    zipkit::Archive zip;
    ASSERT_TRUE(zip.open(path));
    // No change is pending, yet the file is rewritten: both entries had data descriptors, and the
    // loop below finds none.
    ASSERT_TRUE(zip.writeAndClose()) << narrow(zip.lastError());
    for (std::uint16_t f : zipfixture::localFlags(trmtest::readFile(dir / "u.zip")))
        EXPECT_EQ(f & 8, 0);

    ASSERT_TRUE(zip.open(path));
    // Both entries are called "b.txt" until the next line. Renaming goes by index, so this passing
    // duplicate does no harm.
    zip.setEntryName(0, u"b.txt");
    zip.setEntryName(1, u"a.txt");
    ASSERT_TRUE(zip.writeAndClose()) << narrow(zip.lastError());
    ASSERT_TRUE(zip.open(path));
    std::string bytes;
    ASSERT_TRUE(zip.inflate(*zip.findEntry(u"a.txt"), bytes));
    // The data stays with its entry: "B" was stored under b.txt, which is now a.txt.
    EXPECT_EQ(bytes, "B");

    // Everything deleted: an empty archive, not a vanished file.
    while (zip.entryCount())
        zip.deleteEntry(0);
    ASSERT_TRUE(zip.writeAndClose()) << narrow(zip.lastError());
    // An end record alone: the 4-byte signature and 18 zero bytes for counts, sizes, offset and
    // comment length.
    EXPECT_EQ(trmtest::readFile(dir / "u.zip"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
}

TEST_F(ZipKitTest, FailedWriteLeavesFileAndChangesForARetry) {
    const auto path = write("f.zip", zipfixture::build({Entry{"a.txt", "A"}}));
    const std::string before = trmtest::readFile(dir / "f.zip");
    const auto extra = write("x.bin", "x");
    zipkit::Archive zip;
    ASSERT_TRUE(zip.open(path));
    ASSERT_TRUE(zip.appendFile(extra));
    // appendFile only notes the path. The content is read during the write, so removing the file
    // now makes that write fail.
    std::filesystem::remove(dir / "x.bin");
    EXPECT_FALSE(zip.writeAndClose());
    EXPECT_FALSE(zip.lastError().empty());
    EXPECT_EQ(trmtest::readFile(dir / "f.zip"), before);
    EXPECT_TRUE(zip.isOpen());
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        left.push_back(e.path().filename().string());
    // x.bin was removed above, so a leftover temporary file would be the only other name here.
    EXPECT_EQ(left, std::vector<std::string>{"f.zip"}) << "no temporary file left";

    trmtest::writeFile(dir / "x.bin", "again");
    // Retries without reopening or appending again: the pending entry was kept, and it takes the
    // file's new content.
    ASSERT_TRUE(zip.writeAndClose()) << narrow(zip.lastError());
    ASSERT_TRUE(zip.open(path));
    ASSERT_EQ(zip.entryCount(), 2u);
    std::string bytes;
    ASSERT_TRUE(zip.inflate(1, bytes));
    EXPECT_EQ(bytes, "again");
}

} // namespace
