/*
 * Builds small archives in memory, writes them to a temporary folder, runs ZipFormatFixer on the
 * path and looks at the bytes left in the file. For the good cases the test finds the flag fields
 * itself by walking the central directory, sets them in a copy of the input and demands equality,
 * so a change to another byte shows up too. The failing cases compare the detail text of the
 * IOException, and one of them also checks what was already written when the error came.
 */
#include <gtest/gtest.h>

#include "ZipFixture.h"
#include "ZipTestHelpers.h"
#include "engine/zip/ZipFormatFixer.h"

namespace {

using namespace ziptest;
using zipfixture::Entry;

class ZipFormatFixerTest : public TempFolderTest {
protected:
    // Construction and fix() both run inside the lambda, so a failure in either is caught. A run
    // that succeeds gives "<nothing thrown>", which matches none of the expected texts.
    std::u16string fixedDetail(const std::u16string& path) {
        return thrownDetail<IOException>([&] { ZipFormatFixer(path).fix(); });
    }
};

// Offsets of the flag fields of every header whose entry name contains the text.
std::vector<std::size_t> flagOffsets(const std::string& zip, const std::string& text) {
    std::vector<std::size_t> at;
    // The end record is 22 bytes long when the archive has no comment, and the directory's offset
    // is at byte 16 of it, hence 6 from the end. With an archive comment, or a Zip64 end that
    // leaves this field at 0xFFFFFFFF, the walk would start in the wrong place.
    const std::size_t cd = zipfixture::get32(zip, zip.size() - 6);
    // The walk ends at the first record without the directory signature, which is the end record
    // in a well-formed archive.
    for (std::size_t pos = cd; zipfixture::get32(zip, pos) == 0x02014B50;) {
        const std::size_t nameLength = zipfixture::get16(zip, pos + 28);
        const std::string name = zip.substr(pos + 46, nameLength);
        // The search is case-sensitive, so "OLEOBJECT3.BIN" gives no offsets for "oleObject".
        if (name.find(text) != std::string::npos) {
            at.push_back(pos + 8);
            // The flags are at byte 8 of a directory record but at byte 6 of a local header, whose
            // position the record holds at byte 42.
            at.push_back(zipfixture::get32(zip, pos + 42) + 6);
        }
        // The fixed part of a record is 46 bytes, followed by name, extra field and comment, each
        // of its own length.
        pos += 46 + nameLength + zipfixture::get16(zip, pos + 30) + zipfixture::get16(zip, pos + 32);
    }
    return at;
}

// The archive with the end records writers add for more than 65535 entries: a Zip64 end record
// holding the directory's place and a locator pointing at it, then an end record that leaves both
// to them.
std::string withZip64End(const std::string& zip) {
    const std::size_t end = zip.size() - 22;
    // Zip numbers are little-endian, so the low half goes first.
    const auto put64 = [](std::string& s, std::uint64_t v) {
        zipfixture::put32(s, static_cast<std::uint32_t>(v));
        zipfixture::put32(s, static_cast<std::uint32_t>(v >> 32));
    };
    std::string records;
    zipfixture::put32(records, 0x06064B50);
    // This size leaves out the signature and the size field itself: the record has 56 bytes, less
    // these 12 gives 44.
    put64(records, 44);
    zipfixture::put16(records, 45);
    zipfixture::put16(records, 45);
    zipfixture::put32(records, 0);
    zipfixture::put32(records, 0);
    // The count is written twice, for this disk and for all disks, which are the same in an
    // archive of one part.
    put64(records, zipfixture::get16(zip, end + 10));
    put64(records, zipfixture::get16(zip, end + 10));
    put64(records, zipfixture::get32(zip, end + 12));
    put64(records, zipfixture::get32(zip, end + 16));
    zipfixture::put32(records, 0x07064B50);
    zipfixture::put32(records, 0);
    // The Zip64 record takes the place where the old end record began, so that is the position the
    // locator has to name.
    put64(records, end);
    zipfixture::put32(records, 1);
    // These ten bytes run up to and including the count for this disk, which the replace below
    // overwrites with 0xFFFF. The fields after them are written anew.
    std::string endRecord = zip.substr(end, 10);
    zipfixture::put16(endRecord, 0xFFFF);
    zipfixture::put32(endRecord, 0xFFFFFFFF);
    zipfixture::put32(endRecord, 0xFFFFFFFF);
    zipfixture::put16(endRecord, 0);
    endRecord.replace(8, 2, "\xFF\xFF");
    return zip.substr(0, end) + records + endRecord;
}

TEST_F(ZipFormatFixerTest, PatchesExactlyTheFlagsOfOleObjectEntries) {
    const std::string classic = zipfixture::build({
        Entry{"[Content_Types].xml", "<Types/>"},
        Entry{"ppt/embeddings/oleObject1.bin", std::string(500, 'o'), 8, 0x0800},
        Entry{"ppt/embeddings/OLEOBJECT3.BIN", "upper"},
        Entry{"ppt/embeddings/oleObject2.bin", "two", 0},
    });
    const auto offsets = flagOffsets(classic, "oleObject");
    // Two entries match, each with a directory record and a local header. The offsets come from
    // the classic form but hold for the Zip64 one as well, since everything in front of the end
    // record is the same in both.
    ASSERT_EQ(offsets.size(), 4u);
    for (const std::string& before : {classic, withZip64End(classic)}) {
        SCOPED_TRACE(before.size());
        const auto path = write("f.pptx", before);
        ZipFormatFixer(path).fix();
        const std::string after = trmtest::readFile(dir / "f.pptx");
        ASSERT_EQ(after.size(), before.size());
        std::string expected = before;
        for (std::size_t at : offsets) {
            // The field becomes 0x0006, low byte first. Writing both bytes matters for
            // oleObject1.bin, which starts with 0x0800: the old value must be overwritten, not
            // added to.
            expected[at] = 6;
            expected[at + 1] = 0;
        }
        EXPECT_EQ(after, expected);
        // pythonListing starts with "FAILED" when Python cannot read the archive. With position 0,
        // rfind looks at the start of the text and nowhere else.
        EXPECT_EQ(pythonListing(dir / "f.pptx").rfind("FAILED", 0), std::string::npos);
    }

    // A package without OLE objects is read through and left as it was.
    const std::string plain = zipfixture::build({Entry{"a.xml", "<a/>"}, Entry{"b.xml", "<b/>"}});
    ZipFormatFixer(write("plain.pptx", plain)).fix();
    EXPECT_EQ(trmtest::readFile(dir / "plain.pptx"), plain);
}

TEST_F(ZipFormatFixerTest, FailuresNameTheirCause) {
    // Three stages fail with three texts: the file cannot be opened, its first bytes are no zip
    // header, or, with two bytes, it ends before a header could be read.
    EXPECT_EQ(fixedDetail(wide(dir / "missing.pptx")), u"Failed to open file for zip format fixing.");
    EXPECT_EQ(fixedDetail(write("text.pptx", "not a zip file")), u"Failed to fix zip format; unknown error.");
    EXPECT_EQ(fixedDetail(write("tiny.pptx", "PK")), u"Failed to fix zip format; unable to parse the file.");

    // No end record: walked from the start, patched, then the walk runs off the end.
    std::string headless = zipfixture::build({Entry{"oleObject1.bin", "data", 0}, Entry{"b.xml", "<b/>"}});
    // Cuts off the end record and leaves the local headers and the directory as they were.
    headless.resize(headless.size() - 22);
    const auto path = write("noend.pptx", headless);
    EXPECT_EQ(fixedDetail(path), u"Failed to fix zip format; unable to parse the file.");
    // The exception does not undo the patch: the OLE entry already has 6 in its local header when
    // the walk fails, while b.xml keeps 0.
    EXPECT_EQ(zipfixture::localFlags(trmtest::readFile(dir / "noend.pptx")), (std::vector<std::uint16_t>{6, 0}));

    // A directory entry pointing at something that is no local header.
    std::string wrongOffset = zipfixture::build({Entry{"oleObject1.bin", "data", 0}});
    const std::size_t dir0 = zipfixture::get32(wrongOffset, wrongOffset.size() - 6);
    // The only entry starts at 0, so its offset becomes 4, just behind the local signature, and no
    // header is found there.
    wrongOffset[dir0 + 42] = 4;
    EXPECT_EQ(fixedDetail(write("off.pptx", wrongOffset)), u"Failed to fix zip format; unable to modify flag in local file header.");
}

} // namespace
