/*
 * Checks scanWorksheet on small sheets written to a temporary folder and on one large generated
 * file. The tests cover which elements are reported and in what order, which input ends in
 * qvXMLException, and that memory use stays far below the size of the sheet. Sheet markup comes
 * mostly from the workbook fixtures; scanText does the writing and scanning for the tests that
 * start from a string.
 */
#include "engine/xlsx/WorksheetScanner.h"

#include <sys/resource.h>

#include <fstream>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "WorkbookFixtures.h"
#include "engine/xml/XMLExceptions.h"
#include "utils/Sanitizers.h"

namespace {

// The folder lives until the scan has returned, and the result stays usable after it is gone.
WorksheetScan scanText(const std::string& text) {
    trmtest::TempDir dir;
    const auto path = dir / "sheet.xml";
    trmtest::writeFile(path, text);
    return scanWorksheet(path.u16string());
}

// On Linux ru_maxrss is in kilobytes and is a high-water mark: it never falls when memory is
// freed.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(WorksheetScannerTest, FindsDrawingsAndObjectsInDocumentOrder) {
    // Two elements must stay out of the result: the drawing in a foreign namespace (rId8) and
    // legacyDrawing (rId9).
    const auto scan = scanText(wb::sheet(
        "<drawing r:id=\"rId7\"/>"
        "<oleObjects>" +
        wb::alternateOleObject("rId3", 1025, " dvAspect=\"DVASPECT_ICON\"") +
        wb::oleObject("rId4", 1026) +
        "<other><oleObject progId=\"X\" shapeId=\"1\" r:id=\"rId5\"/></other>"
        "</oleObjects>"
        "<x:drawing xmlns:x=\"urn:other\" r:id=\"rId8\"/><legacyDrawing r:id=\"rId9\"/><drawing r:id=\"rId2\"/>"));

    EXPECT_EQ(scan.drawingIds, (std::vector<std::u16string>{u"rId7", u"rId2"}));
    ASSERT_EQ(scan.oleObjects.size(), 4u);
    // The scanner reports every parent, even an unknown one; choosing between Choice and Fallback
    // is left to XLSXWorksheet.
    const std::vector<std::u16string> parents{u"Choice", u"Fallback", u"oleObjects", u"other"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(scan.oleObjects[i].parentLocalName, parents[i]) << i;
    EXPECT_EQ(scan.oleObjects[1].relationshipId, u"rId3");
    EXPECT_EQ(scan.oleObjects[1].shapeId, u"1025");
    EXPECT_EQ(scan.oleObjects[1].dvAspect, u"DVASPECT_ICON");
    EXPECT_EQ(scan.oleObjects[1].progId, u"Paint.Picture");
    EXPECT_EQ(scan.oleObjects[2].relationshipId, u"rId4");
    // A missing attribute is reported as empty text.
    EXPECT_EQ(scan.oleObjects[2].dvAspect, u"");
}

TEST(WorksheetScannerTest, RefusesWhatIsNotASoundSheet) {
    // Well-formed, with 1101 open elements at its deepest, so it is the nesting that has to be
    // refused.
    const std::string deep = [] {
        std::string s = "<worksheet" + wb::kSheetNs + ">";
        for (int i = 0; i < 1100; ++i) s += "<e>";
        for (int i = 0; i < 1100; ++i) s += "</e>";
        return s + "</worksheet>";
    }();
    // Each entity repeats the one before it ten times: a is 10 characters, b 100, c 1,000, d
    // 10,000 and e 100,000.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]><worksheet" +
        wb::kSheetNs + "><drawing r:id=\"&e;\"/></worksheet>";
    // The first text leaves the drawing element open, so the worksheet end tag does not match; the
    // last is an empty file.
    for (const std::string& text : {wb::sheet("<drawing r:id=\"rId1\">"), std::string("<worksheet"), deep, laughs,
                                    std::string()})
        EXPECT_THROW(scanText(text), qvXMLException) << text.substr(0, 60);
    EXPECT_THROW(scanWorksheet(u"/nonexistent/sheet.xml"), qvXMLException);
}

// Without a document type declaration no entity can be declared, so nothing outside the sheet is read.
TEST(WorksheetScannerTest, DocumentTypeDeclarationIsRefused) {
    trmtest::TempDir dir;
    const auto outside = dir / "outside.xml";
    trmtest::writeFile(outside, "<drawing r:id=\"leak\"/>");
    // The description is compared, not just the exception type, so that another parse failure
    // cannot pass for the refusal. The outside file does exist, which rules out a missing file as
    // the cause.
    try {
        scanText("<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY e SYSTEM \"file://" + outside.string() +
                 "\">]><worksheet" + wb::kSheetNs + "><sheetData>&e;</sheetData><drawing r:id=\"in\"/></worksheet>");
        FAIL() << "no exception";
    } catch (const qvXMLException& e) {
        EXPECT_EQ(e.getDetail()->getDescription(), kXMLDoctypeRefused);
    }
}

// A DOM of this sheet would take several hundred megabytes; the scan keeps only what it reports.
TEST(WorksheetScannerTest, LargeSheetIsStreamed) {
    trmtest::TempDir dir;
    const auto path = dir / "big.xml";
    {
        // The block closes the stream, so the whole file is on disk before its size is checked.
        std::ofstream out(path, std::ios::binary);
        out << wb::kXml << "<worksheet" << wb::kSheetNs << "><sheetData>";
        std::string row;
        // A cell is 32 bytes, so 130,000 rows of 20 cells make 83,200,000 bytes; the row tags add
        // over 2 million more and carry the file past the 83,886,080 checked below.
        for (int c = 0; c < 20; ++c) row += "<c r=\"A1\" t=\"s\"><v>12345</v></c>";
        for (int r = 0; r < 130000; ++r) out << "<row r=\"" << r + 1 << "\">" << row << "</row>";
        out << "</sheetData><oleObjects>" << wb::oleObject("rId2", 1025) << "</oleObjects><drawing r:id=\"rId1\"/>"
            << "</worksheet>";
    }
    ASSERT_GT(std::filesystem::file_size(path), 80u << 20);
    // Taken after the file is written, so the difference shows how far the scan raises the peak;
    // the limit is 64 MB for a sheet of more than 80 MB.
    [[maybe_unused]] const long before = peakKilobytes(); // unread under the address sanitizer
    const auto scan = scanWorksheet(path.u16string());
    EXPECT_EQ(scan.drawingIds, (std::vector<std::u16string>{u"rId1"}));
    ASSERT_EQ(scan.oleObjects.size(), 1u);
#ifndef TRM_ADDRESS_SANITIZER
    // (The address sanitizer keeps freed memory in quarantine, so the figure means nothing there.)
    EXPECT_LT(peakKilobytes() - before, 64 * 1024);
#endif
}

} // namespace
