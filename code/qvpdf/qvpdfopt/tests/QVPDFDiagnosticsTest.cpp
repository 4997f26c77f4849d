/*
 * Runs the diagnostic exports on small PDFs built in memory and compares the files they write with
 * the exact bytes expected. The fixture gives the tests a temporary directory and a shared PDF of
 * images that covers repeated, inline, stencil, undecodable and nested pictures. Tests write a
 * PDF, pass its path and an output path as UTF-16, then read the result back. Object numbers
 * follow the order in which objects are added to the builder, and some expected values depend on
 * that order.
 */
#include "qvpdf/qvpdfopt/QVPDFDiagnostics.h"

#include <gtest/gtest.h>

#include "PdfBuilder.h"
#include "TestSupport.h"
#include "engine/errors/Exception.h"
#include "platform/os/Files.h"
#include "qvpdf/qvpdfopt/QVPDFLogger.h"

namespace {

namespace fs = std::filesystem;
using trmtest::PdfBuilder;
using trmtest::ref;

std::u16string wide(const fs::path& p) {
    return os::fromNativePath(p.string());
}

// Text as the dumps store it: every line feed as CR LF.
std::string crlf(const std::string& text) {
    // The input must have bare line feeds: a CR LF already in it would come out as CR CR LF.
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator has no fixed order. Names sort as text, so "image10.tmp" would come
    // before "image2.tmp"; the lists expected here stay below ten.
    std::sort(names.begin(), names.end());
    return names;
}

// The framework makes a new fixture object for each test, so files appended to or counted in one
// test never meet those of another.
class PDFDiagnostics : public ::testing::Test {
protected:
    // Page 1 draws image /A twice (Flate with parameters, an indexed colour space), an inline
    // image and stencil /M; page 2 draws a JPEG whose data does not decode and a form holding /B
    // (no filter, interpolated, a Decode array, masked by /A).
    fs::path imagesPdf(const std::string& name = "images.pdf") {
        PdfBuilder b;
        const std::string grey2x2 = "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 ";
        // Four one-byte indexes into a palette of black and white. The length is passed to
        // std::string because the data starts with a zero byte, which would end a plain literal at
        // once.
        const int a = b.addStream(grey2x2 + "/ColorSpace [/Indexed /DeviceRGB 1 <000000FFFFFF>] /Filter /FlateDecode "
                                            "/DecodeParms << /Predictor 1 >>",
                                  trmtest::deflated(std::string("\x00\x01\x01\x00", 4)));
        // One bit per pixel, so eight pixels in a row are the single byte 0xF0.
        const int m = b.addStream("/Type /XObject /Subtype /Image /Width 8 /Height 1 /ImageMask true", "\xF0");
        const int bImage = b.addStream(grey2x2 + "/ColorSpace /DeviceGray /Interpolate true /Decode [1 0] /Mask " +
                                           ref(a),
                                       "wxyz");
        const int jpeg = b.addStream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /BitsPerComponent 8 "
                                     "/ColorSpace /DeviceGray /Filter /DCTDecode",
                                     "nope");
        // The form has resources of its own, and /B is named only there. An export that looked
        // only in the page's resources would miss it.
        const int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /B " +
                                         ref(bImage) + " >> >>",
                                     "/B Do");
        // The inline image is two 8-bit grey pixels, hence the two bytes between ID and EI.
        b.addPage("<< /XObject << /A " + ref(a) + " /M " + ref(m) + " >> >>",
                  "/A Do q 2 0 0 2 0 0 cm /A Do Q BI /W 2 /H 1 /BPC 8 /CS /G ID \x10\x20 EI /M Do");
        // The JPEG is drawn before the form, which fixes the order of the rows and entries
        // expected for page 2.
        b.addPage("<< /XObject << /F " + ref(form) + " /J " + ref(jpeg) + " >> >>", "/J Do /F Do");
        trmtest::writeFile(dir / name, b.build());
        return dir / name;
    }
    fs::path write(const std::string& name, const std::string& bytes) {
        trmtest::writeFile(dir / name, bytes);
        return dir / name;
    }

    trmtest::TempDir dir;
};

TEST_F(PDFDiagnostics, ImageTableHasOneRowPerXObjectPlacementAndItsHeaderOnce) {
    const fs::path pdf = imagesPdf("a,b.pdf"); // a comma in the name is quoted, not a new column
    const fs::path csv = dir / "images.csv";
    ASSERT_TRUE(QVPDFOptWriteImageInfoCSV(wide(pdf).c_str(), wide(csv).c_str()));
    const std::string name = "\"" + pdf.string() + "\"";
    // Rows follow the order of drawing and the inline image has none, so five are left. "ERROR" is
    // what the table shows for an image without a /Filter. /B has three flags set: interpolation,
    // its Decode array, and masking by position, since its /Mask is a stream and not a list of
    // colours.
    const std::string rows =
        name + ",1,2,2,/FlateDecode,<< /Predictor 1 >>,Indexed(DeviceRGB),8,N,N,N,N,N\n" + // /A
        name + ",1,2,2,/FlateDecode,<< /Predictor 1 >>,Indexed(DeviceRGB),8,N,N,N,N,N\n" + // /A again
        name + ",1,8,1,ERROR,,,1,Y,N,N,N,N\n" +                                              // stencil /M
        name + ",2,4,4,/DCTDecode,,DeviceGray,8,N,N,N,N,N\n" +                               // broken JPEG
        name + ",2,2,2,ERROR,,DeviceGray,8,N,Y,Y,Y,N\n";                                     // /B in the form
    const std::string header =
        "Filename,Page,Width,Height,Filter,DecodeParms,ColorSpace,BitsPerComponent,IsMask?,Interpolate?,"
        "DecodeArray?,MaskedByPos?,MaskedByColor?\n";
    EXPECT_EQ(trmtest::readFile(csv), crlf(header + rows));

    ASSERT_TRUE(QVPDFOptWriteImageInfoCSV(wide(pdf).c_str(), wide(csv).c_str()));
    EXPECT_EQ(trmtest::readFile(csv), crlf(header + rows + rows)) << "appended without a second header";

    // A name that is not UTF-8 (a Latin-1 byte) shows with a replacement character.
    const fs::path latin1 = imagesPdf("caf\xe9.pdf");
    ASSERT_TRUE(QVPDFOptWriteImageInfoCSV(wide(latin1).c_str(), wide(dir / "latin1.csv").c_str()));
    const std::string shown = (dir / "caf\xEF\xBF\xBD.pdf").string();
    // header.size() counts its line feed as one byte but the file stores CR LF, hence the 1 added
    // to reach the first row. The 7 is the length of ",1,2,2,".
    EXPECT_EQ(trmtest::readFile(dir / "latin1.csv").substr(header.size() + 1, shown.size() + 7), shown + ",1,2,2,");
}

TEST_F(PDFDiagnostics, XObjectDumpListsEachPlacementOfAnImageXObject) {
    const fs::path out = dir / "dump.txt";
    ASSERT_TRUE(QVPDFDumpImageInfo(wide(imagesPdf()).c_str(), wide(out).c_str()));
    const std::string dump = trmtest::readFile(out);
    // The dictionary is written with its keys sorted and the hexadecimal palette as a literal
    // string, so the text starts at /BitsPerComponent and the comparison stops at the bracket
    // before the palette's bytes.
    const std::string a = "Page 1\r\nXObject << /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 1 (";
    ASSERT_EQ(dump.find(a), 0u) << dump;
    // Searching from 1 passes over the match at 0 that was just asserted.
    EXPECT_NE(dump.find(a, 1), std::string::npos) << "the second placement";
    // The five are /A twice, /M, the JPEG and /B.
    std::size_t entries = 0;
    for (std::size_t at = dump.find("XObject <<"); at != std::string::npos; at = dump.find("XObject <<", at + 1))
        ++entries;
    EXPECT_EQ(entries, 5u) << "no entry for the inline image";
    // The JPEG comes earlier on page 2, yet "Page 2" stands directly before /B: the page line is
    // repeated for each entry. An image inside a form counts for the page that draws the form.
    EXPECT_NE(dump.find("Page 2\r\nXObject << /BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [1 0]"),
              std::string::npos);
}

TEST_F(PDFDiagnostics, ExtractedImagesAreTheSamplesOfEveryPlacementNumberedFromOne) {
    const fs::path folder = dir / "out";
    fs::create_directory(folder);
    ASSERT_TRUE(QVPDFExtractImages(wide(imagesPdf()).c_str(), wide(folder).c_str()));
    // /A twice, the inline image, /M, then /B; the broken JPEG gives no samples and no number.
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"image1.tmp", "image2.tmp", "image3.tmp", "image4.tmp",
                                                         "image5.tmp"}));
    // The samples are the palette indexes as stored, not the colours they stand for.
    EXPECT_EQ(trmtest::readFile(folder / "image1.tmp"), std::string("\x00\x01\x01\x00", 4));
    EXPECT_EQ(trmtest::readFile(folder / "image2.tmp"), std::string("\x00\x01\x01\x00", 4));
    EXPECT_EQ(trmtest::readFile(folder / "image3.tmp"), "\x10\x20");
    EXPECT_EQ(trmtest::readFile(folder / "image4.tmp"), "\xF0");
    // The raw bytes again: the Decode array [1 0], which would invert them, is not applied.
    EXPECT_EQ(trmtest::readFile(folder / "image5.tmp"), "wxyz");

    // A second extraction replaces the files.
    ASSERT_TRUE(QVPDFExtractImages(wide(imagesPdf()).c_str(), wide(folder).c_str()));
    EXPECT_EQ(trmtest::readFile(folder / "image5.tmp"), "wxyz");
}

TEST_F(PDFDiagnostics, ExtractionIntoAMissingFolderThrowsFileCreateException) {
    const std::u16string pdf = wide(imagesPdf());
    const std::u16string missing = wide(dir / "missing");
    // Written out instead of using EXPECT_THROW because the error code inside the exception is
    // checked as well. This export throws for a missing folder, where the marked content export
    // returns false.
    try {
        QVPDFExtractImages(pdf.c_str(), missing.c_str());
        FAIL() << "no exception";
    } catch (const FileCreateException& e) {
        EXPECT_EQ(e.getDetail()->getErrorCode(), ENOENT);
    }
}

TEST_F(PDFDiagnostics, MarkedContentFilesPerPlacedContainerCountedPerPage) {
    PdfBuilder b;
    const int xmp = b.addStream("/Type /Metadata /Subtype /XML", "<x>\r\n</x>");
    const int noLength = b.add("<< /Metadata 1 0 R >>"); // a dictionary, not the stream: no text
    (void)noLength;
    // The content names its property list /P, which is looked up in the page's /Properties and
    // leads to the metadata stream. Of the four sequences on page 1 two get a file: /Span is no
    // placed container, and the last /PlacedPDF opens with BMC and so has no property list.
    b.addPage("<< /Properties << /P << /Metadata " + ref(xmp) + " >> >> >>",
              "/PlacedGraphic /P BDC EMC /Span << /X 1 >> BDC EMC /PlacedPDF << /Y 2 >> BDC EMC /PlacedPDF BMC EMC");
    b.addPage("<< >>", "/PlacedPDF << /Z 3 >> BDC EMC");
    const fs::path pdf = write("placed.pdf", b.build());
    const fs::path folder = dir / "mc";
    fs::create_directory(folder);
    ASSERT_TRUE(QVPDFDumpMarkedContentInfo(wide(pdf).c_str(), wide(folder).c_str()));
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"marked_content_pg1_mc1.tmp", "marked_content_pg1_mc2.tmp",
                                                         "marked_content_pg2_mc1.tmp"}));
    // The file is the stream's dictionary, a CR LF and then the packet. The 9 counts "<x>", its CR
    // LF and "</x>": 3 + 2 + 4.
    EXPECT_EQ(trmtest::readFile(folder / "marked_content_pg1_mc1.tmp"),
              "<< /Length 9 /Subtype /XML /Type /Metadata >>\r\n<x>\r\n</x>")
        << "the packet's bytes as stored";
    // A container whose property list has no metadata still gets its number, with an empty file.
    EXPECT_EQ(trmtest::readFile(folder / "marked_content_pg1_mc2.tmp"), "");

    PdfBuilder plain;
    plain.addPage("<< >>", "/Span << /X 1 >> BDC EMC");
    const fs::path empty = dir / "none";
    fs::create_directory(empty);
    EXPECT_TRUE(QVPDFDumpMarkedContentInfo(wide(write("plain.pdf", plain.build())).c_str(), wide(empty).c_str()));
    EXPECT_TRUE(filesIn(empty).empty());
    EXPECT_FALSE(QVPDFDumpMarkedContentInfo(wide(pdf).c_str(), wide(dir / "missing").c_str()))
        << "files that cannot be written are no success";
}

TEST_F(PDFDiagnostics, PieceInfoOfTheCatalogThenThePages) {
    PdfBuilder b;
    // Only page 3 has private data, so pages 1 and 2 must leave no line in the dump.
    for (int page = 1; page <= 3; ++page)
        b.addPage("<< >>", "", page == 3 ? "/PieceInfo << /App << /Private (p3) >> >>" : "");
    const fs::path pdf = write("piece.pdf", b.build("/PieceInfo << /App << /LastModified (D:2024) >> >>"));
    const fs::path out = dir / "piece.txt";
    ASSERT_TRUE(QVPDFDumpPieceInfo(wide(pdf).c_str(), wide(out).c_str()));
    EXPECT_EQ(trmtest::readFile(out), crlf("Root\nPieceInfo << /App << /LastModified (D:2024) >> >>\n"
                                           "Page 3\nPieceInfo << /App << /Private (p3) >> >>\n"));

    PdfBuilder none;
    none.addPage("<< >>", "");
    const fs::path noneOut = dir / "none.txt";
    // Nothing to report counts as success, but no file is created.
    EXPECT_TRUE(QVPDFDumpPieceInfo(wide(write("none.pdf", none.build())).c_str(), wide(noneOut).c_str()));
    EXPECT_FALSE(fs::exists(noneOut));
}

TEST_F(PDFDiagnostics, FontsDumpPerPage) {
    PdfBuilder b;
    const int cff = b.addStream("/Subtype /Type1C /Length1 0", "cff");
    const int ttf = b.addStream("/Length1 5000 /Length2 7", "ttf");
    const int cid = b.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Song /FontDescriptor "
                          "<< /FontFile2 " + ref(ttf) + " >> >>");
    // The cases in order: a tagged name with an embedded font file, a tag with a lower-case
    // letter, a tag with no name after it, a Type0 font whose descriptor sits in its descendant,
    // and a font that refers to itself. /F5 names object 4 before that object is added.
    const std::string fonts =
        "/F1 << /Subtype /Type1 /BaseFont /ABCDEF+Minion /Encoding /WinAnsiEncoding /FontDescriptor << /FontFile3 " +
        ref(cff) + " >> >> /F2 << /Subtype /TrueType /BaseFont /AbCDEF+Arial /Encoding << /Differences [] >> >> "
                   "/F3 << /Subtype /Type1 /BaseFont /ABCDEF+ >> "
                   "/F4 << /Subtype /Type0 /BaseFont /ABCDEF+Song /Encoding /Identity-H /DescendantFonts [" +
        ref(cid) + "] >> /F5 4 0 R";
    // This font is its own descendant, so a search for the descriptor that followed the references
    // without end would never return.
    const int selfish = b.add("<< /Subtype /Type0 /BaseFont /Loop /DescendantFonts [4 0 R] >>");
    // The references "4 0 R" above are typed by hand. Adding another object earlier would shift
    // the numbers and point them elsewhere.
    ASSERT_EQ(selfish, 4);
    b.addPage("<< /Font << " + fonts + " >> >>", "");
    b.addPage("<< >>", "");
    const fs::path pdf = write("fonts.pdf", b.build());
    const fs::path out = dir / "fonts.txt";
    ASSERT_TRUE(QVPDFDumpFontsInfo(wide(pdf).c_str(), wide(out).c_str()));
    // "AbCDEF+" is no subset tag and "ABCDEF+" has nothing after it, so both names stay whole. A
    // missing encoding and an encoding dictionary both show as "Custom-encoding". Fields without a
    // value keep their separators, which gives the trailing spaces, and a page without fonts gets
    // an empty line.
    EXPECT_EQ(trmtest::readFile(out),
              crlf("Page: 1\n"
                   "Minion  Type1  WinAnsiEncoding  embedded  subset  FontFile3  Length: 3\n"
                   "AbCDEF+Arial  TrueType  Custom-encoding      \n"
                   "ABCDEF+  Type1  Custom-encoding      \n"
                   "Song  Type0  Identity-H  embedded  subset  FontFile2  Length1: 5000  Length2: 7\n"
                   "Loop  Type0  Custom-encoding      \n"
                   "Page: 2\n"
                   "\n"));
}

TEST_F(PDFDiagnostics, VersionDumpWithAndWithoutExtensionLevel) {
    PdfBuilder extended("1.7");
    extended.addPage("<< >>", "");
    const fs::path out = dir / "version.txt";
    ASSERT_TRUE(QVPDFDumpGeneralInfo(
        wide(write("ext.pdf", extended.build("/Extensions << /ADBE << /BaseVersion /1.7 /ExtensionLevel 3 >> >>")))
            .c_str(),
        wide(out).c_str()));
    PdfBuilder plain("1.4");
    plain.addPage("<< >>", "");
    // The same output path as before: the dump appends, so the file read below holds the lines of
    // both PDFs.
    ASSERT_TRUE(QVPDFDumpGeneralInfo(wide(write("plain.pdf", plain.build())).c_str(), wide(out).c_str()));
    EXPECT_EQ(trmtest::readFile(out), crlf("Version (using PDDocGetVersionEx): 1.7 (extension level 3)\n"
                                           "Version (using PDDocGetVersion): 1.7\n"
                                           "Version (using PDDocGetVersionEx): 1.4\n"
                                           "Version (using PDDocGetVersion): 1.4\n"));
}

TEST_F(PDFDiagnostics, APdfThatDoesNotOpenLeavesAFailureNoteForTheDumpsOnly) {
    const std::u16string broken = wide(write("broken.pdf", "not a pdf at all"));
    const fs::path folder = dir / "out";
    fs::create_directory(folder);
    const std::u16string output = wide(folder / "dump.txt");
    using Export = bool (*)(const char16_t*, const char16_t*);
    // Each of the four appends a line to "failure.txt" in the folder of its output, which is why
    // the note below has four.
    for (Export noted : {&QVPDFDumpImageInfo, &QVPDFDumpPieceInfo, &QVPDFDumpFontsInfo, &QVPDFDumpGeneralInfo})
        EXPECT_FALSE(noted(broken.c_str(), output.c_str()));
    EXPECT_EQ(trmtest::readFile(folder / "failure.txt"),
              crlf("Failed to open file\nFailed to open file\nFailed to open file\nFailed to open file\n"));
    // Removed so that the empty folder asserted further down proves that the other three exports
    // leave no note.
    fs::remove(folder / "failure.txt");
    for (Export silent : {&QVPDFOptWriteImageInfoCSV, &QVPDFDumpMarkedContentInfo, &QVPDFExtractImages})
        EXPECT_FALSE(silent(broken.c_str(), wide(folder).c_str()));
    EXPECT_FALSE(QVPDFDumpFontsInfo(broken.c_str(), u"dump.txt")) << "a path without a folder gets no note";
    EXPECT_TRUE(filesIn(folder).empty());
    // A null path for the input or the output is answered with false, not with a crash.
    EXPECT_FALSE(QVPDFDumpGeneralInfo(nullptr, output.c_str()));
    EXPECT_FALSE(QVPDFExtractImages(broken.c_str(), nullptr));
}

TEST_F(PDFDiagnostics, OutputsThatCannotBeWrittenAreFailures) {
    const std::u16string pdf = wide(imagesPdf());
    const std::u16string missing = wide(dir / "missing" / "out.txt");
    using Export = bool (*)(const char16_t*, const char16_t*);
    // The "PieceInfo" dump is not in the list: this PDF has none, so that export would write
    // nothing and report success.
    for (Export e : {&QVPDFOptWriteImageInfoCSV, &QVPDFDumpImageInfo, &QVPDFDumpFontsInfo, &QVPDFDumpGeneralInfo})
        EXPECT_FALSE(e(pdf.c_str(), missing.c_str()));
}

TEST_F(PDFDiagnostics, MethodsOfOneLoggerRunOneAfterTheOther) {
    // One logger serves three calls in a row, so nothing that a call leaves behind may disturb the
    // next one.
    QVPDFLogger logger(wide(imagesPdf()));
    EXPECT_TRUE(logger.writeGeneralInfo(wide(dir / "v.txt")));
    EXPECT_TRUE(logger.writeCSV(wide(dir / "i.csv")));
    EXPECT_TRUE(logger.writeFontsInfo(wide(dir / "f.txt")));
    // Neither page has a font resource, so each gives its page line and an empty line, even after
    // the two other walks.
    EXPECT_EQ(trmtest::readFile(dir / "f.txt"), crlf("Page: 1\n\nPage: 2\n\n"));
}

} // namespace
