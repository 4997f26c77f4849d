#include <gtest/gtest.h>

#include "ZipFixture.h"
#include "ZipTestHelpers.h"
#include "engine/zip/ZipFormatFixer.h"

namespace {

using namespace ziptest;
using zipfixture::Entry;

class ZipFormatFixerTest : public TempFolderTest {
protected:
    std::u16string fixedDetail(const std::u16string& path) {
        return thrownDetail<IOException>([&] { ZipFormatFixer(path).fix(); });
    }
};

// Offsets of the flag fields of every header whose entry name contains the text.
std::vector<std::size_t> flagOffsets(const std::string& zip, const std::string& text) {
    std::vector<std::size_t> at;
    const std::size_t cd = zipfixture::get32(zip, zip.size() - 6);
    for (std::size_t pos = cd; zipfixture::get32(zip, pos) == 0x02014B50;) {
        const std::size_t nameLength = zipfixture::get16(zip, pos + 28);
        const std::string name = zip.substr(pos + 46, nameLength);
        if (name.find(text) != std::string::npos) {
            at.push_back(pos + 8);
            at.push_back(zipfixture::get32(zip, pos + 42) + 6);
        }
        pos += 46 + nameLength + zipfixture::get16(zip, pos + 30) + zipfixture::get16(zip, pos + 32);
    }
    return at;
}

TEST_F(ZipFormatFixerTest, PatchesExactlyTheFlagsOfOleObjectEntries) {
    const std::string before = zipfixture::build({
        Entry{"[Content_Types].xml", "<Types/>"},
        Entry{"ppt/embeddings/oleObject1.bin", std::string(500, 'o'), 8, 0x0800},
        Entry{"ppt/embeddings/OLEOBJECT3.BIN", "upper"},
        Entry{"ppt/embeddings/oleObject2.bin", "two", 0},
    });
    const auto path = write("f.pptx", before);
    ZipFormatFixer(path).fix();
    const std::string after = trmtest::readFile(dir / "f.pptx");
    ASSERT_EQ(after.size(), before.size());
    const auto offsets = flagOffsets(before, "oleObject");
    ASSERT_EQ(offsets.size(), 4u);
    std::string expected = before;
    for (std::size_t at : offsets) {
        expected[at] = 6;
        expected[at + 1] = 0;
    }
    EXPECT_EQ(after, expected);
    EXPECT_EQ(pythonListing(dir / "f.pptx").rfind("FAILED", 0), std::string::npos);

    // A package without OLE objects is read through and left as it was.
    const std::string plain = zipfixture::build({Entry{"a.xml", "<a/>"}, Entry{"b.xml", "<b/>"}});
    ZipFormatFixer(write("plain.pptx", plain)).fix();
    EXPECT_EQ(trmtest::readFile(dir / "plain.pptx"), plain);
}

TEST_F(ZipFormatFixerTest, FailuresNameTheirCause) {
    EXPECT_EQ(fixedDetail(wide(dir / "missing.pptx")), u"Failed to open file for zip format fixing.");
    EXPECT_EQ(fixedDetail(write("text.pptx", "not a zip file")), u"Failed to fix zip format; unknown error.");
    EXPECT_EQ(fixedDetail(write("tiny.pptx", "PK")), u"Failed to fix zip format; unable to parse the file.");

    // No end record: walked from the start, patched, then the walk runs off the end.
    std::string headless = zipfixture::build({Entry{"oleObject1.bin", "data", 0}, Entry{"b.xml", "<b/>"}});
    headless.resize(headless.size() - 22);
    const auto path = write("noend.pptx", headless);
    EXPECT_EQ(fixedDetail(path), u"Failed to fix zip format; unable to parse the file.");
    EXPECT_EQ(zipfixture::localFlags(trmtest::readFile(dir / "noend.pptx")), (std::vector<std::uint16_t>{6, 0}));

    // A directory entry pointing at something that is no local header.
    std::string wrongOffset = zipfixture::build({Entry{"oleObject1.bin", "data", 0}});
    const std::size_t dir0 = zipfixture::get32(wrongOffset, wrongOffset.size() - 6);
    wrongOffset[dir0 + 42] = 4;
    EXPECT_EQ(fixedDetail(write("off.pptx", wrongOffset)), u"Failed to fix zip format; unable to modify flag in local file header.");
}

} // namespace
