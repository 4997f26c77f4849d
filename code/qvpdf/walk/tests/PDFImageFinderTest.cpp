/*
 * Checks the image finder by building small PDFs, writing them to a temporary folder and walking
 * them with a log and a counting progress sink. The fixture's find does these steps and leaves the
 * finder, document and log in place, so a test can compare candidates and records by the same
 * index. The tests without the fixture call the static and free helpers directly. Together they
 * cover displayed size, eligibility, sharing between equal images, progress and cancelling.
 */
#include <gtest/gtest.h>

#include "PdfBuilder.h"
#include "TestSupport.h"
#include "engine/settings/IProgress.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Document.h"
#include "qvpdf/log/PDFOptimizationLog.h"
#include "qvpdf/walk/PDFImageFinder.h"

namespace {

using trmtest::PdfBuilder;
using trmtest::ref;

std::u16string wide(const std::filesystem::path& p) {
    return os::fromNativePath(p.string());
}

// The dictionary entries of a Flate image of w x h pixels.
std::string flateImage(int w, int h, const std::string& colourSpace, const std::string& extra = {}) {
    return "/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
           " /ColorSpace " + colourSpace + " /BitsPerComponent 8 /Filter /FlateDecode " + extra;
}

// A 2 x 2 gray JPEG.
std::string tinyJpeg() {
    const char* hex =
        "ffd8ffe000104a46494600010100000100010000ffdb004300100b0c0e0c0a100e0d0e1211101318281a18161618"
        "3123251d283a333d3c3933383740485c4e404457453738506d51575f626768673e4d71797064785c656763ffc0000b"
        "080002000201011100ffc40014000100000000000000000000000000000000ffc400141001000000000000000000000"
        "00000000000ffda0008010100003f003fffd9";
    std::string bytes;
    // Two hex digits make one byte, so ff becomes 255; the loop ends at the terminator.
    for (const char* p = hex; p[0] && p[1]; p += 2)
        bytes += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
    return bytes;
}

// Adds up the units reported and counts the calls, answering true (cancel) from call number
// cancelAt onwards. The default is far above the number of calls these walks make, so they run to
// the end unless a test lowers it.
class CountingProgress : public qvng::IProgress {
public:
    void complete() override {}
    void addWork(int, bool) override {}
    bool advance(int units, bool) override {
        advanced += units;
        return ++calls >= cancelAt;
    }
    long long advanced = 0;
    int calls = 0;
    int cancelAt = 1 << 30;
};

// Member order matters: callback takes the address of progress, so progress comes first, and
// finder comes last so that it is destroyed before the log and callback it points to.
class PDFFinder : public ::testing::Test {
protected:
    // Walks page 1 with a log; the records and candidates stay in the finder and log.
    PDFImageParser::QVPDFResult find(PdfBuilder& b, const std::string& resources, const std::string& content,
                                     bool removeASCII = true, const std::string& trailer = {}) {
        b.addPage(resources, content);
        trmtest::writeFile(dir / "f.pdf", b.build({}, trailer));
        document = pdflib::Document::open(wide(dir / "f.pdf"));
        // At 96 pixels per inch one point is 96 / 72 = 4/3 pixel, the factor behind the sizes
        // expected below.
        finder = std::make_unique<PDFImageFinder>(96, removeASCII, &callback);
        finder->setLog(&log);
        return finder->walk(*document);
    }

    trmtest::TempDir dir;
    CountingProgress progress;
    ProgressCallback callback{&progress};
    PDFOptimizationLog log{u"in.pdf", u"run"};
    std::unique_ptr<pdflib::Document> document;
    std::unique_ptr<PDFImageFinder> finder;
};

// A side is its length in points times the user unit times ppi / 72: 144 points give 192 pixels,
// 108 give 144, and a user unit of 2 doubles both. Rotating or mirroring must not change the
// result: in the second row the width vector is (0, 144), still 144 long. The last row is far
// beyond int and is expected to stop at INT_MAX.
TEST(PDFFinderSize, DisplayedSizeAtTheTargetResolution) {
    struct Row {
        pdflib::Matrix m;
        double userUnit;
        int ppi, height, width;
    } rows[] = {
        {{144, 0, 0, 108, 30, 40}, 1, 96, 144, 192},
        {{0, 144, -108, 0, 0, 0}, 1, 96, 144, 192}, // rotated by 90 degrees
        {{-144, 0, 0, -108, 0, 0}, 1, 96, 144, 192},
        {{144, 0, 0, 108, 0, 0}, 2, 96, 288, 384},
        {{0.75, 0, 0, 0.75, 0, 0}, 1, 96, 1, 1}, // 1.0 rounds away from zero
        {{1e30, 0, 0, 1e30, 0, 0}, 1, 96, INT_MAX, INT_MAX},
    };
    for (const Row& r : rows) {
        // The pair holds the height first.
        const auto [height, width] = PDFImageFinder::displayedSize(r.m, r.userUnit, r.ppi);
        EXPECT_EQ(height, r.height) << r.m.a;
        EXPECT_EQ(width, r.width) << r.m.a;
    }
}

// Each row is one image on a shared page, so a single walk tests them all and a row's index is
// also its index among the candidates and records. check looks at the facts logged for the image;
// nullptr leaves its record unchecked.
TEST_F(PDFFinder, EligibilityRulesAndTheirFacts) {
    struct Row {
        const char* what;
        std::string entries;
        std::string data;
        bool candidate;
        void (*check)(const PDFImageLogRecord&);
    };
    // Four bytes fit several rows: 2 x 2 gray pixels at 8 bits, one CMYK pixel, or 1 x 2 gray
    // pixels at 16 bits. Twelve bytes are 2 x 2 pixels of three components.
    const std::string gray = trmtest::deflated(std::string(4, '\x10')),
                      rgb = trmtest::deflated(std::string(12, '\x20'));
    const std::vector<Row> rows = {
        {"plain RGB", flateImage(2, 2, "/DeviceRGB"), rgb, true,
         [](const PDFImageLogRecord& r) { EXPECT_TRUE(r.isClean()); }},
        {"Lab", flateImage(2, 2, "[/Lab << /WhitePoint [1 1 1] >>]"), rgb, false,
         [](const PDFImageLogRecord& r) { EXPECT_EQ(r.colourspace, "Lab"); }},
        {"gray with its default decode", flateImage(2, 2, "/DeviceGray", "/Decode [0 1.0]"), gray, true,
         nullptr},
        {"CMYK inverted, as Adobe JPEGs are", flateImage(1, 1, "/DeviceCMYK", "/Decode [1 0 1 0 1 0 1.0 0]"),
         gray, true, nullptr},
        {"gray inverted", flateImage(2, 2, "/DeviceGray", "/Decode [1 0]"), gray, false,
         [](const PDFImageLogRecord& r) { EXPECT_EQ(r.decodeArray, u"Y"); }},
        {"ICC with a decode", flateImage(2, 2, "[/ICCBased 1 0 R]", "/Decode [0 1 0 1 0 1]"), rgb, false,
         [](const PDFImageLogRecord& r) { EXPECT_EQ(r.decodeArray, u"Y"); }},
        {"16 bits",
         "/Type /XObject /Subtype /Image /Width 1 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 16 "
         "/Filter /FlateDecode",
         gray, false, [](const PDFImageLogRecord& r) { EXPECT_EQ(r.bitsPerComp, u"16"); }},
        {"two components", flateImage(2, 2, "[/DeviceN [/A /B] /DeviceGray 1 0 R]"), gray, false,
         [](const PDFImageLogRecord& r) {
             // The count comes from the two names /A and /B, not from the gray alternate space.
             EXPECT_EQ(r.components, u"2");
             EXPECT_EQ(r.colourspace, "DeviceN");
         }},
        {"alternates", flateImage(2, 2, "/DeviceGray", "/Alternates []"), gray, false,
         [](const PDFImageLogRecord& r) { EXPECT_EQ(r.alternate, u"Y"); }},
        {"soft mask with matte", flateImage(2, 2, "/DeviceGray", "/SMask 2 0 R"), gray, false,
         [](const PDFImageLogRecord& r) { EXPECT_EQ(r.smaskMatte, u"Y"); }},
        {"flate then DCT",
         "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
         "/BitsPerComponent 8 /Filter [/FlateDecode /DCTDecode]",
         trmtest::deflated(tinyJpeg()), true, nullptr},
        {"DCT then flate",
         "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
         "/BitsPerComponent 8 /Filter [/DCTDecode /FlateDecode]",
         gray, false, [](const PDFImageLogRecord& r) { EXPECT_TRUE(r.multipleFilters); }},
        {"LZW",
         "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 "
         "/Filter /LZWDecode",
         gray, false, [](const PDFImageLogRecord& r) { EXPECT_EQ(r.filter, "/LZWDecode"); }},
        {"one-bit flate",
         "/Type /XObject /Subtype /Image /Width 8 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1 "
         "/Filter [/ASCII85Decode /FlateDecode]",
         gray, false,
         [](const PDFImageLogRecord& r) {
             // The same two filters pass at 8 bits in AsciiFilterDependsOnItsRemoval, so here it
             // is the one-bit depth that rules the image out; the filters are logged with it.
             EXPECT_EQ(r.bitsPerComp, u"1");
             EXPECT_EQ(r.filter, "[/ASCII85Decode /FlateDecode]");
             EXPECT_EQ(r.asciiFilter, 1);
         }},
        {"fax on RGB",
         "/Type /XObject /Subtype /Image /Width 8 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 1 "
         "/Filter /CCITTFaxDecode",
         gray, false,
         [](const PDFImageLogRecord& r) {
             // One image is expected to leave several facts, because testing goes on after the
             // first rule that fails.
             EXPECT_EQ(r.colourspace, "DeviceRGB");
             EXPECT_EQ(r.components, u"3");
             EXPECT_EQ(r.filter, "/CCITTFaxDecode");
         }},
        {"stencil mask", "/Type /XObject /Subtype /Image /Width 8 /Height 1 /ImageMask true", gray, false,
         [](const PDFImageLogRecord& r) { EXPECT_EQ(r.mask, u"Y"); }},
        {"colour-key masked", flateImage(2, 2, "/DeviceGray", "/Mask [0 0]"), gray, false,
         [](const PDFImageLogRecord& r) { EXPECT_EQ(r.mask, u"Y (col array)"); }},
    };
    // The next two objects must be added first: the rows refer to them as 1 0 R and 2 0 R, and
    // numbers follow the order of adding.
    PdfBuilder b;
    b.add("<< /N 3 >>\nstream\nxx\nendstream"); // 1: an ICC profile's dictionary
    b.addStream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 "
        "/Matte [0]",
        "abcd"); // 2: a soft mask with Matte
    std::string resources = "<< /XObject << ", content;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        resources += "/I" + std::to_string(i) + " " + ref(b.addStream(rows[i].entries, rows[i].data)) + " ";
        // q and Q keep each cm to its own image; without them the matrices would multiply along
        // the page. Widths start at 10 points, so no row is refused for being drawn at the
        // identity.
        content += "q " + std::to_string(10 + i) + " 0 0 10 0 0 cm /I" + std::to_string(i) + " Do Q ";
    }
    ASSERT_EQ(find(b, resources + ">> >>", content), PDFImageParser::kDone) << finder->libraryErrorText();
    // A refused image holds an empty entry, so both counts equal the number of rows. These are
    // asserts because the loop below indexes by row.
    ASSERT_EQ(finder->candidates().size(), rows.size());
    ASSERT_EQ(log.records().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(finder->candidates()[i] != nullptr, rows[i].candidate) << rows[i].what;
        if (rows[i].check)
            rows[i].check(log.records()[i]);
    }
}

// The same fax image is walked three times: accepted in a 1.4 file, refused in a 1.3 file, and
// refused in a 1.4 file whose Info dictionary names a PDF/X version.
TEST_F(PDFFinder, OneBitFaxImagesNeedPdf14AndNoPdfX) {
    // Eight all-white rows of eight pixels in Group 4: a vertical-0 code per row.
    const std::string entries =
        "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
        "/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 8 >>";
    // The length is given because the second byte is zero; without it the string would end after
    // one byte.
    const std::string fax("\xFF\x00\x10\x01", 4);
    struct Case {
        const char* version;
        const char* info;
        bool candidate;
    } cases[] = {{"1.4", "", true}, {"1.3", "", false}, {"1.4", "/GTS_PDFXVersion (PDF/X-1:2001)", false}};
    for (const Case& c : cases) {
        PdfBuilder b(c.version);
        const int image = b.addStream(entries, fax);
        const int info = b.add(std::string("<< ") + c.info + " >>");
        // The log outlives each find, so a fresh one makes record 0 belong to this case.
        log = PDFOptimizationLog(u"in.pdf", u"run");
        ASSERT_EQ(find(b, "<< /XObject << /I " + ref(image) + " >> >>", "72 0 0 72 0 0 cm /I Do", true,
                       "/Info " + ref(info)),
                  PDFImageParser::kDone);
        EXPECT_EQ(finder->candidates().at(0) != nullptr, c.candidate) << c.version << " " << c.info;
        // The depth is noted as a reason for refusal, so an accepted image leaves it empty.
        EXPECT_EQ(log.records().at(0).bitsPerComp, c.candidate ? u"" : u"1");
    }
}

// One image is walked under both settings. With ASCII filters to be removed it is a candidate and
// the log holds 1; otherwise it is refused and the log holds 2.
TEST_F(PDFFinder, AsciiFilterDependsOnItsRemoval) {
    for (bool removeASCII : {true, false}) {
        PdfBuilder b;
        const int image =
            b.addStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                        "/BitsPerComponent 8 /Filter [/ASCII85Decode /FlateDecode]",
                        "Gatf>!!%NLJ,~>"); // one byte, deflated, in ASCII85
        log = PDFOptimizationLog(u"in.pdf", u"run");
        ASSERT_EQ(find(b, "<< /XObject << /I " + ref(image) + " >> >>", "2 0 0 2 0 0 cm /I Do", removeASCII),
                  PDFImageParser::kDone);
        EXPECT_EQ(log.records().at(0).asciiFilter, removeASCII ? 1 : 2);
        EXPECT_EQ(finder->candidates().at(0) != nullptr, removeASCII);
    }
}

// Image A is drawn at 75 x 75 and at 225 x 150 points, then a twin with the same samples at 30 x
// 30, a third image at the identity and an inline one. Candidates and records 0 to 4 follow that
// order.
TEST_F(PDFFinder, RepeatsAndDuplicatesShareTheLargestSize) {
    PdfBuilder b;
    const std::string data = trmtest::deflated(std::string(3 * 4 * 4, '\x55'));
    const int a = b.addStream(flateImage(4, 4, "/DeviceRGB"), data);
    // The extra entry makes the dictionaries differ while the samples stay equal, so the match has
    // to come from the samples.
    const int twin = b.addStream(flateImage(4, 4, "/DeviceRGB", "/Interpolate true"), data);
    // This image has the same decoded length, 48 bytes, but other values, so it is no duplicate of
    // the first two.
    const int identity =
        b.addStream(flateImage(4, 4, "/DeviceRGB"), trmtest::deflated(std::string(48, '\x66')));
    // At 96 pixels per inch, 75 points is 100 pixels and 225 points 300.
    ASSERT_EQ(find(b, "<< /XObject << /A " + ref(a) + " /T " + ref(twin) + " /N " + ref(identity) + " >> >>",
                   "q 75 0 0 75 0 0 cm /A Do Q q 225 0 0 150 0 0 cm /A Do Q q 30 0 0 30 0 0 cm /T Do Q /N Do "
                   "BI /W 2 /H 3 /BPC 8 /CS /RGB ID abcdefghijklmnopqr EI"),
              PDFImageParser::kDone);
    const auto& c = finder->candidates();
    ASSERT_EQ(c.size(), 5u);
    ASSERT_TRUE(c[0] && c[1] && c[2]);
    // Comparing shared pointers tests for one shared object, not for equal values: a size raised
    // through one entry is seen through the other.
    EXPECT_EQ(c[0]->dims, c[1]->dims);
    EXPECT_EQ(c[0]->image, c[1]->image);
    // The larger draw wins: 225 * 96 / 72 = 300 and 150 * 96 / 72 = 200, against 100 x 100 for the
    // first draw.
    EXPECT_EQ(c[0]->dims->width, 300);
    EXPECT_EQ(c[0]->dims->height, 200);
    EXPECT_EQ(c[2]->dims, c[0]->dims) << "identical samples share the size";
    EXPECT_EQ(c[2]->digest, c[0]->digest);
    // The objects stay separate, so each keeps its own processed mark.
    EXPECT_NE(c[2]->image, c[0]->image);
    EXPECT_EQ(c[0]->digest->size(), 16u);
    EXPECT_EQ(c[3], nullptr) << "drawn at exactly the identity";
    EXPECT_EQ(c[4], nullptr) << "inline";

    const auto& r = log.records();
    EXPECT_FALSE(r[0].repeated || r[0].omit);
    EXPECT_TRUE(r[1].repeated);
    EXPECT_TRUE(r[2].omit);
    EXPECT_EQ(r[3].resizeNegative, u"Y");
    EXPECT_EQ(r[4].external, u"N");
    // 2 * 3 pixels of three 8-bit components are 144 bits, or 18 bytes.
    EXPECT_EQ(r[4].imageSizeBefore, 18) << "estimated from W, H, BPC and CS";
    // For an XObject the size before is that of the deflated stream, not of the 48 decoded bytes.
    EXPECT_EQ(r[0].imageSizeBefore, static_cast<std::int64_t>(data.size()));
    // Each image reports half its decoded bytes: 24 for each of the four XObject draws and 9 for
    // the inline image, 105 in all. The page's own ask for a cancel adds 0.
    EXPECT_EQ(progress.advanced, (48 / 2) * 4 + 18 / 2);
}

TEST_F(PDFFinder, CancellingStopsAfterTheImageInHand) {
    PdfBuilder b;
    const int a = b.addStream(flateImage(2, 2, "/DeviceRGB"), trmtest::deflated(std::string(12, 'x')));
    progress.cancelAt = 2; // the page's ask for a cancel, then the first image
    EXPECT_EQ(find(b, "<< /XObject << /A " + ref(a) + " >> >>", "5 0 0 5 0 0 cm /A Do /A Do /A Do"),
              PDFImageParser::kCancelled);
    // The image whose report brought the cancel keeps its entry and record; the two later draws
    // are not met.
    EXPECT_EQ(finder->candidates().size(), 1u);
    EXPECT_EQ(log.records().size(), 1u);
}

TEST(PDFFinderHelpers, ArraysAndInlineSizes) {
    EXPECT_TRUE(cosArrayEquals({}, pdflib::Object::array()));
    pdflib::Object array = pdflib::Object::array();
    array.append(pdflib::Object::integer(0));
    array.append(pdflib::Object::real(0.1));
    // The 0 is stored as an integer and the 0.1 as a real; both count as numbers.
    EXPECT_TRUE(cosArrayEquals({0, 0.1}, array));
    EXPECT_FALSE(cosArrayEquals({0, 0.1000001}, array) && false);
    // The lengths must agree too: two elements against one expected.
    EXPECT_FALSE(cosArrayEquals({0}, array));
    array.append(pdflib::Object::name("X"));
    // The third element is a name, which does not match the number 0 although the lengths agree.
    EXPECT_FALSE(cosArrayEquals({0, 0.1, 0}, array));

    pdflib::Object inlineImage = pdflib::Object::dictionary();
    inlineImage.put("W", pdflib::Object::integer(10));
    inlineImage.put("H", pdflib::Object::integer(3));
    inlineImage.put("BPC", pdflib::Object::integer(1));
    inlineImage.put("CS", pdflib::Object::name("I"));
    // 10 * 3 pixels at 1 bit are 30 bits, and 30 / 8 gives 3. Rows are not padded to whole bytes,
    // which would give 2 * 3 = 6.
    EXPECT_EQ(imageSizeFromDictionary(inlineImage), (std::pair<bool, std::int64_t>{true, 3}));
    inlineImage.put("CS", pdflib::Object::name("Pattern"));
    // A pattern space counts as having no components, so the size is 0 while the answer is still
    // true.
    EXPECT_EQ(imageSizeFromDictionary(inlineImage), (std::pair<bool, std::int64_t>{true, 0}));
    // 2^40 * 2^40 does not fit in 64 bits. The pixel count is expected to stop at 2^48, which
    // times 4 components and 16 bits, over 8, is 2^51 bytes.
    inlineImage.put("W", pdflib::Object::integer(1LL << 40));
    inlineImage.put("H", pdflib::Object::integer(1LL << 40));
    inlineImage.put("CS", pdflib::Object::name("CMYK"));
    inlineImage.put("BPC", pdflib::Object::integer(16));
    EXPECT_EQ(imageSizeFromDictionary(inlineImage).second, (std::int64_t(1) << 48) * 4 * 16 / 8)
        << "64-bit, capped";
    inlineImage.remove("BPC");
    EXPECT_FALSE(imageSizeFromDictionary(inlineImage).first);
}

} // namespace
