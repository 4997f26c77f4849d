/*
 * Builds small files in a temporary folder and checks the code that DetectFileType gives for them.
 * Zip packages come from Python, compound files from the olestorage layer, and the rest are raw
 * bytes. The cases pin the order of the probes: Open XML parts first, then encryption, compound
 * streams and at last plain content. Most go through detect, which also holds each recognised file
 * against mayBeRecognisedType, so the quick check on first bytes cannot drift from full detection.
 */
#include "engine/detect/DetectFileType.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/ole/OLEStorageException.h"
#include "platform/olestorage/Storage.h"

namespace {

namespace fs = std::filesystem;

// The detected type; a file detection recognises is never ruled out by its first bytes.
int detect(const fs::path& p) {
    const int type = DetectFileType(p.u16string()).getFileType();
    if (type != DetectFileType::Unknown) {
        const std::string head = trmtest::readFile(p).substr(0, kDetectionHeadBytes);
        // EXPECT rather than ASSERT, since a fatal gtest assertion returns without a value and
        // this function returns an int.
        EXPECT_TRUE(mayBeRecognisedType(reinterpret_cast<const unsigned char*>(head.data()), head.size())) << p;
    }
    return type;
}

// A zip written by Python's zipfile with the given entry names (each holding a little XML).
void makeZip(const fs::path& p, const std::vector<std::string>& names) {
    std::vector<std::string> argv = {trmtest::python(), "-c",
                                     "import sys, zipfile\n"
                                     "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                     "    for n in sys.argv[2:]: z.writestr(n, '<x/>')\n",
                                     p.string()};
    // The path is sys.argv[1] for the script, so the entry names must come after it, as
    // sys.argv[2:].
    argv.insert(argv.end(), names.begin(), names.end());
    // A failure here leaves only this helper; the calling test runs on and fails again at its own
    // check.
    ASSERT_EQ(trmtest::run(argv).exitCode, 0);
}

// A compound file with empty streams of the given names in its root.
void makeCompoundFile(const fs::path& p, const std::vector<std::u16string>& streams) {
    olestorage::StoragePtr root;
    ASSERT_EQ(olestorage::createStorage(p.u16string(),
                                        olestorage::STGM_CREATE | olestorage::STGM_READWRITE | olestorage::STGM_SHARE_EXCLUSIVE,
                                        root),
              0);
    for (const auto& name : streams) {
        olestorage::StreamPtr s;
        ASSERT_EQ(root->createStream(name, olestorage::STGM_CREATE | olestorage::STGM_WRITE | olestorage::STGM_SHARE_EXCLUSIVE, s), 0);
        std::uint32_t written = 0;
        // Every stream holds the same four bytes, so the cases differ only in stream names and
        // file name.
        s->write("data", 4, &written);
    }
    ASSERT_EQ(root->commit(), 0);
}

// gtest makes a new fixture for each test, so no test sees another's TempDir object.
class DetectFileTypeTest : public ::testing::Test {
protected:
    trmtest::TempDir dir;
};

// The signature part is looked up before the presentation part, hence 11 for the signed package.
// An archive without marker parts is a zip only if the text from the last dot contains "zip" in
// either case, which ".gzip" does and ".bin" does not.
TEST_F(DetectFileTypeTest, OpenXMLPackagesByTheirParts) {
    struct Case {
        std::vector<std::string> entries;
        std::string name;
        int expected;
    } cases[] = {
        {{"[Content_Types].xml", "word/document.xml"}, "report.docx", 5},
        {{"word/document.xml"}, "archive.zip", 5},  // content wins over the name
        {{"word/document2.xml"}, "x.bin", 5},
        {{"Word/Document.XML"}, "x.bin", 5},
        {{"ppt/presentation.xml"}, "x.pptx", 4},
        {{"xl/workbook.xml"}, "x", 6},
        {{"ppt/presentation.xml", "_xmlsignatures/origin.sigs"}, "signed.pptx", 11},
        {{"a.txt"}, "plain.ZIP", 8},
        {{"a.txt"}, "plain.gzip", 8},
        {{"a.txt"}, "plain.bin", 0},
        {{"a.txt"}, "noextension", 0},
    };
    for (const auto& c : cases) {
        fs::path p = dir / c.name;
        makeZip(p, c.entries);
        EXPECT_EQ(detect(p), c.expected) << c.name;
        fs::remove(p);
    }
    // a dot in a folder name counts when the file name has none
    fs::create_directories(dir / "in.zip");
    // The last dot of this path stands in the folder name, and the text from there on contains
    // "zip".
    makeZip(dir / "in.zip" / "archive", {"a.txt"});
    EXPECT_EQ(detect(dir / "in.zip" / "archive"), 8);
}

// Encryption is probed before the main streams, so secret.doc gives 10 in spite of its
// WordDocument stream: its extension names no Open XML kind. The file a.zip gives 0 because a zip
// name counts only when the zip kit has opened the file.
TEST_F(DetectFileTypeTest, CompoundFilesByTheirStreams) {
    struct Case {
        std::vector<std::u16string> streams;
        std::string name;
        int expected;
    } cases[] = {
        {{u"PowerPoint Document", u"Current User"}, "a.ppt", 1},
        {{u"Header", u"WordDocument"}, "old.ppt", 1},  // PowerPoint 4 marker first
        {{u"PP40"}, "old.ppt", 1},
        {{u"WordDocument", u"1Table"}, "a.doc", 2},
        {{u"Workbook"}, "a.xls", 3},
        {{u"Book"}, "a.xls", 3},
        {{u"Other"}, "a.zip", 0},
        {{u"EncryptedPackage", u"EncryptionInfo"}, "secret.docx", 5},
        {{u"EncryptedPackage", u"EncryptionInfo"}, "secret.PPTM", 4},
        {{u"EncryptedPackage", u"EncryptionInfo"}, "secret.xlsx", 6},
        {{u"EncryptedPackage", u"EncryptionInfo"}, "secret.bin", 10},
        {{u"EncryptedPackage", u"WordDocument"}, "secret.doc", 10},
    };
    for (const auto& c : cases) {
        fs::path p = dir / c.name;
        makeCompoundFile(p, c.streams);
        EXPECT_EQ(detect(p), c.expected) << c.name;
        // Works because the encrypted cases list EncryptedPackage as their first stream; a new
        // case must do so too.
        EXPECT_EQ(isEncryptedOfficePackage(p.u16string()), c.streams[0] == u"EncryptedPackage") << c.name;
        fs::remove(p);
    }
}

TEST_F(DetectFileTypeTest, HeldOpenCompoundFileIsReportedAsInUse) {
    fs::path p = dir / "busy.doc";
    makeCompoundFile(p, {u"WordDocument"});
    olestorage::StoragePtr holder;
    ASSERT_EQ(olestorage::openStorage(p.u16string(), olestorage::STGM_READWRITE | olestorage::STGM_SHARE_EXCLUSIVE, holder), 0);
    // The two earlier probes swallow the sharing failure; probeCompoundFile is the one that
    // rethrows it.
    EXPECT_THROW(DetectFileType(p.u16string()), OLEStorageSharingException);
    EXPECT_FALSE(isEncryptedOfficePackage(p.u16string()));
    holder.reset();
    EXPECT_EQ(detect(p), 2);
}

TEST_F(DetectFileTypeTest, ContentProbes) {
    std::string text1000(1000, 'a');
    const std::string pngSig = "\x89PNG\r\n\x1a\n";
    // Literals with a zero byte need the explicit length, or the string would end before it. The
    // file a.jpg passes the first-bytes check yet gives 0, which detect allows, as it checks
    // recognised files only.
    struct Case {
        std::string name;
        std::string bytes;
        int expected;
    } cases[] = {
        {"a.pdf", "%PDF-1.4\n", 9},
        {"a.bin", text1000 + std::string(20, 'b') + "%PDF-1.7", 9},   // at offset 1020
        {"b.bin", text1000 + std::string(21, 'b') + "%PDF-1.7", 0},   // at 1021: beyond the 1024 bytes
        {"c.pdf", "%PD", 0},
        {"a.tif", std::string("II*\0", 4) + "xxxx", 12},
        {"b.tif", std::string("MM\0*", 4) + "xxxx", 12},
        {"c.tif", std::string("II\0*", 4) + "xxxx", 0},
        {"a.png", pngSig + "rest", 13},
        {"b.png", pngSig.substr(0, 7), 0},
        {"a.jpg", "\xff\xd8\xff\xe0 not really a jpeg", 0},
        {"empty.zip", "", 0},
        {"end-only.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'), 0},
        {"text.docx", "hello", 0},
    };
    for (const auto& c : cases) {
        trmtest::writeFile(dir / c.name, c.bytes);
        EXPECT_EQ(detect(dir / c.name), c.expected) << c.name;
    }
    // Neither path yields any bytes, so every probe falls through. For Unknown, detect does not
    // call readFile, so the missing file is no trouble there.
    EXPECT_EQ(detect(dir / "missing.pdf"), 0);
    EXPECT_EQ(detect(dir.path()), 0);
}

TEST_F(DetectFileTypeTest, JpegNeedsACompleteHeader) {
    fs::path jpg = dir / "small.jpg";
    auto made = trmtest::run({trmtest::python(), "-c",
                              "import sys; from PIL import Image; Image.new('RGB', (8, 8), 'red').save(sys.argv[1], 'JPEG')",
                              jpg.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_EQ(detect(jpg), 7);
    std::string bytes = trmtest::readFile(jpg);
    // The JPEG library reads on to the first scan before it accepts a header, and 40 bytes end
    // before that.
    trmtest::writeFile(dir / "cut.jpg", bytes.substr(0, 40));
    EXPECT_EQ(detect(dir / "cut.jpg"), 0);
    trmtest::writeFile(dir / "renamed.png", bytes);
    // The JPEG probe ignores the name.
    EXPECT_EQ(detect(dir / "renamed.png"), 7);
}

} // namespace
