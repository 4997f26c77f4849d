/*
 * Checks the optimisation log from record to file, and the texts of PDF objects and colour spaces.
 * The PDFLog tests point the Documents folder at a temporary directory through an environment
 * variable, so they can read back real files. The other tests work on values alone or on a small
 * PDF built for the purpose.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "PdfBuilder.h"
#include "TestSupport.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Files.h"
#include "platform/pdflib/ColorSpace.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Page.h"
#include "qvpdf/log/CosText.h"
#include "qvpdf/log/PDFOptimizationLog.h"
#include "utils/TextConversion.h"

namespace {

namespace fs = std::filesystem;

std::u16string wide(const fs::path& p) {
    return os::fromNativePath(p.string());
}

class PDFLog : public ::testing::Test {
protected:
    // The folder named here does not exist yet; a test that needs it creates it first.
    void SetUp() override { ::setenv("XDG_DOCUMENTS_DIR", (dir / "Documents").c_str(), 1); }
    void TearDown() override {
        ::unsetenv("XDG_DOCUMENTS_DIR");
        os::clearFaults();
    }
    fs::path logFile(const std::string& name) {
        return dir / "Documents" / "Alderwyn" / (name + "_PDF_log.csv");
    }
    // Expects the text without its byte-order mark, which the caller cuts off.
    static std::string utf8(const std::string& utf16le) {
        return qvutils::toUTF8(qvutils::fromUTF16LE(utf16le));
    }

    trmtest::TempDir dir;
};

TEST_F(PDFLog, RowsHaveTwentyTwoFieldsAndLeaveOutOmittedAndRepeatedImages) {
    PDFOptimizationLog log(u"/in/a,b.pdf", u"20240101120000");
    PDFImageLogRecord refused;
    refused.imageSizeBefore = 1234;
    refused.external = u"N";
    refused.filter = "(a,\"b\")"; // from the PDF: quoted, so the row stays whole
    refused.asciiFilter = 2;
    refused.multipleFilters = true;
    PDFImageLogRecord omitted, repeated, clean;
    omitted.omit = true;
    repeated.repeated = true;
    // A negative size shows that the sign reaches the row unchanged.
    clean.imageSizeBefore = -5;
    clean.asciiFilter = 1;
    // The two records without a row stand between two that give one, so a loop that stopped at the
    // first skip would lose the last row.
    for (const auto& r : {refused, omitted, repeated, clean})
        log.addRecord(r);
    log.setFileSizes(5000, 0);
    // The comma in the file name turns into an underscore, while the one in the filter is kept
    // inside quotes with the inner quotes doubled.
    EXPECT_EQ(log.formatRows(),
              u"/in/a_b.pdf,5000,0,1234,0,N,,,,,\"(a,\"\"b\"\")\",Y,ASCII DISABLED,,,,,,,,,\n"
              u"/in/a_b.pdf,5000,0,-5,0,,,,,,,,Y,,,,,,,,,\n");
    EXPECT_EQ(PDFOptimizationLog(u"x", u"y").formatRows(), u"");
    // A name's byte that is not UTF-8 shows as U+FFFD, never as a lone surrogate in the UTF-16 file.
    PDFOptimizationLog latin1(u"/in/caf\xDCE9.pdf", u"run");
    latin1.addRecord(clean);
    // Seven characters of path, one replacement character, four of extension and the comma make
    // 13.
    EXPECT_EQ(latin1.formatRows().substr(0, 13), u"/in/caf\uFFFD.pdf,");

    log.rewind();
    EXPECT_EQ(log.nextRecord()->imageSizeBefore, 1234);
    // These calls return the omitted, the repeated and the clean record: the cursor does not pass
    // over records that give no row.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(log.nextRecord(), nullptr);
    EXPECT_EQ(log.nextRecord(), nullptr) << "past the last record";
}

TEST_F(PDFLog, FileGetsMarkAndHeaderOnceThenRows) {
    // appendToFile() creates only the last folder level, so Documents has to be there.
    fs::create_directories(dir / "Documents");
    PDFOptimizationLog first(u"a.pdf", u"run");
    EXPECT_EQ(first.appendToFile(first.formatRows()), 0) << "a document without images still starts the file";
    PDFOptimizationLog second(u"b.pdf", u"run");
    // A default record gives zeros for the sizes and "N" for the ASCII filter, with the other
    // columns empty.
    second.addRecord({});
    EXPECT_EQ(second.appendToFile(second.formatRows()), 0);
    const std::string bytes = trmtest::readFile(logFile("run"));
    ASSERT_GE(bytes.size(), 2u);
    // U+FEFF stored low byte first is FF FE.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const std::string text = utf8(bytes.substr(2));
    EXPECT_EQ(text.find("Filename,File Size Before,"), 0u);
    // Matching the header's end and the row of b.pdf as one string also shows that the first
    // document added no row between them.
    EXPECT_NE(text.find(",General PDF API Excpetion\r\nb.pdf,0,0,0,0,,,,,,,,N,,,,,,,,,\r\n"),
              std::string::npos)
        << text;
    // The search starts at 1 to pass over the header already found at 0.
    EXPECT_EQ(text.find("Filename", 1), std::string::npos) << "one header";
}

TEST_F(PDFLog, AFolderThatCannotBeMadeSkipsTheLog) {
    // No Documents folder: the log folder is made one level deep only.
    PDFOptimizationLog log(u"a.pdf", u"run");
    EXPECT_NE(log.appendToFile(u"row\n"), 0);
    EXPECT_FALSE(fs::exists(dir / "Documents"));
    fs::create_directories(dir / "Documents");
    // With the folder in place the file opens and the fault hits the write, which is reported as 5
    // and not as ENOSPC.
    os::injectFault(os::FaultPoint::Write, ENOSPC);
    EXPECT_EQ(log.appendToFile(u"row\n"), 5);
}

TEST(PDFLogRecord, CleanMeansSmallerAndNothingAgainst) {
    PDFImageLogRecord r;
    EXPECT_TRUE(r.isClean()) << "both sizes 0";
    r.imageSizeBefore = 100;
    // The size after is still 0, which counts as smaller than 100.
    EXPECT_TRUE(r.isClean());
    r.imageSizeAfter = 100;
    EXPECT_FALSE(r.isClean());
    r.imageSizeAfter = 99;
    EXPECT_TRUE(r.isClean());
    r.asciiFilter = 1;
    EXPECT_TRUE(r.isClean());
    r.asciiFilter = 2;
    EXPECT_FALSE(r.isClean());
    r.asciiFilter = 0;
    // One filled reason is enough to refuse, although 99 is still smaller than 100.
    r.colourspace = "Lab";
    EXPECT_FALSE(r.isClean());
    r.colourspace.clear();
    r.repeated = true; // says nothing against the image
    EXPECT_TRUE(r.isClean());
}

TEST(PDFCosText, ObjectsAndColourSpaces) {
    trmtest::TempDir dir;
    trmtest::PdfBuilder b;
    // The doubled backslash leaves the octal escape to the PDF parser, which makes it a zero byte
    // between a and b.
    b.add("<< /Self 1 0 R /List [1 2.5 true (a\\000b) /N null [] << >>] >>"); // 1: refers to itself
    b.add("<< /N 3 >>\nstream\nxx\nendstream");                               // 2
    b.addPage("<< /ColorSpace << /A [/Indexed [/ICCBased 2 0 R] 1 <00>] /B [/Indexed /DeviceRGB 0 <000000>] "
              "/C [/Separation /Spot /DeviceCMYK 1 0 R] /D [/ICCBased 2 0 R] >> >>",
              "");
    trmtest::writeFile(dir / "t.pdf", b.build("/Loop 1 0 R /Stream 2 0 R"));
    auto document = pdflib::Document::open(wide(dir / "t.pdf"));
    const pdflib::Object catalog = document->catalog();
    // /Self leads back to the object being printed and so appears as a reference, and the string
    // ends at its zero byte. The keys come out as List, Self, not in the order written above.
    EXPECT_EQ(cosObjectToText(catalog.get("Loop")),
              "<< /List [1 2.500000 true (a) /N Null [] << >>] /Self 1 0 R >>");
    EXPECT_EQ(cosObjectToText(catalog.get("Stream")), "Stream");
    // A key the catalog does not have reads as a null object.
    EXPECT_EQ(cosObjectToText(catalog.get("Missing")), "Null");

    const pdflib::Object resources = document->page(0).resources();
    auto space = [&](const char* name) {
        // The name is resolved against the page's resources; DeviceRGB, used last, has no entry
        // there and stands for itself.
        return colorSpaceToText(pdflib::ColorSpace::fromObject(pdflib::Object::name(name), resources));
    };
    // The 3 is the /N of the ICC stream, reached through the Indexed space's base.
    EXPECT_EQ(space("A"), "Indexed(ICCBased[3])");
    EXPECT_EQ(space("B"), "Indexed(DeviceRGB)");
    EXPECT_EQ(space("C"), "Separation");
    EXPECT_EQ(space("D"), "ICCBased[3]");
    EXPECT_EQ(space("DeviceRGB"), "DeviceRGB");
}

} // namespace
