/*
 * Checks the rules that re-encoding rests on, first as plain functions over small hand-made
 * dictionaries, then in one full optimizer walk. The walk test builds a one-page PDF in a
 * temporary folder, gives the optimizer its candidates and log by hand instead of running the
 * finder, and then compares the image object and the log records with what the walk should leave
 * behind.
 */
#include "qvpdf/reencode/PDFImageOptimizer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>

#include "PdfBuilder.h"
#include "TestSupport.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Page.h"
#include "platform/pdflib/Object.h"
#include "qvpdf/log/PDFOptimizationLog.h"

namespace {

// Builds a dictionary holding nothing but Filter. With asArray false the first name alone is used,
// as a bare name instead of a one-element array, so the list must not be empty.
pdflib::Object withFilter(std::initializer_list<const char*> names, bool asArray = true) {
    pdflib::Object dictionary = pdflib::Object::dictionary();
    if (!asArray) {
        dictionary.put("Filter", pdflib::Object::name(*names.begin()));
        return dictionary;
    }
    pdflib::Object array = pdflib::Object::array();
    for (const char* name : names)
        array.append(pdflib::Object::name(name));
    dictionary.put("Filter", array);
    return dictionary;
}

TEST(PDFReencodeRules, FilterTestPassesOverASCII85Only) {
    EXPECT_TRUE(hasFilter(withFilter({"FlateDecode"}, false), "FlateDecode"));
    EXPECT_TRUE(hasFilter(withFilter({"ASCII85Decode", "FlateDecode"}), "FlateDecode"));
    EXPECT_TRUE(hasFilter(withFilter({"ASCII85Decode", "CCITTFaxDecode"}), "CCITTFaxDecode"));
    // After an optional ASCII85Decode the asked name has to be the whole rest: Flate wrapped round
    // DCT does not count as Flate.
    EXPECT_FALSE(hasFilter(withFilter({"FlateDecode", "DCTDecode"}), "FlateDecode"));
    EXPECT_FALSE(hasFilter(withFilter({"ASCII85Decode"}), "FlateDecode"));
    EXPECT_FALSE(hasFilter(withFilter({"ASCIIHexDecode", "FlateDecode"}), "FlateDecode"));
    EXPECT_FALSE(hasFilter(pdflib::Object::dictionary(), "FlateDecode"));
}

TEST(PDFReencodeRules, ColourSpaceNamesAndQualityLevels) {
    EXPECT_EQ(normalizeColorSpaceName("CalRGB", 3), "DeviceRGB");
    EXPECT_EQ(normalizeColorSpaceName("ICCBased", 1), "DeviceGray");
    EXPECT_EQ(normalizeColorSpaceName("ICCBased", 4), "DeviceCMYK");
    // Two components match no device space, so the name comes back unchanged. Lab with 3 shows
    // that the count alone does not decide either.
    EXPECT_EQ(normalizeColorSpaceName("ICCBased", 2), "ICCBased");
    EXPECT_EQ(normalizeColorSpaceName("Lab", 3), "Lab");
    // Levels outside 1 to 9 would give libjpeg a quality of 5 or 105.
    EXPECT_EQ(effectiveQualityLevel(0), 8);
    EXPECT_EQ(effectiveQualityLevel(10), 8);
    EXPECT_EQ(effectiveQualityLevel(1), 1);
}

// One XObject behind two candidates that do not share their record of it (the finder always makes
// them share it): the second placement must not read the new JPEG back and encode it again. Its
// samples are refused as replaced (code 18), and the record says "repeated" and gives no row.
TEST(PDFReencodeRules, ImageDataReplacedIsNotEncodedTwice) {
    std::mt19937 random(3);
    std::string rgb;
    // A diagonal gradient of 0 to 127 plus noise of 0 to 31 peaks at 158, so no sample overflows
    // its byte. The noise keeps the deflated stream from collapsing to almost nothing, and the
    // fixed seed makes it the same in each run.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160 * 3; ++x)
            rgb.push_back(static_cast<char>(((x / 3 + y) & 0xFF) / 2 + (random() & 31)));
    trmtest::PdfBuilder b;
    const int image = b.addStream("/Type /XObject /Subtype /Image /Width 160 /Height 120 /ColorSpace /DeviceRGB "
                                  "/BitsPerComponent 8 /Filter /FlateDecode",
                                  trmtest::deflated(rgb));
    b.addPage("<< /XObject << /Im0 " + trmtest::ref(image) + " >> >>", "/Im0 Do /Im0 Do");
    trmtest::TempDir dir;
    trmtest::writeFile(dir / "in.pdf", b.build());
    auto document = pdflib::Document::open(os::fromNativePath((dir / "in.pdf").string()));
    const pdflib::Object object = document->page(0).resources().get("XObject").get("Im0");

    PDFImageParser::Candidates candidates;
    // Each turn makes its own QVCosImageObj, so a flag set through the first candidate is not seen
    // through the second. 80 by 60 halves the picture both ways.
    for (int i = 0; i < 2; ++i)
        candidates.push_back(std::make_shared<PDFImageParser::ImageResizeData>(PDFImageParser::ImageResizeData{
            std::make_shared<PDFImageParser::QVCosImageObj>(PDFImageParser::QVCosImageObj{object, false}),
            std::make_shared<PDFImageParser::QVImageDims>(PDFImageParser::QVImageDims{80, 60}), nullptr}));
    PDFOptimizationLog log(u"in.pdf", u"");
    PDFImageLogRecord record;
    // The stored length has to be read before the walk, which replaces the stream behind this same
    // object.
    record.imageSizeBefore = object.storedLength();
    // One record for each placement, in the same order as the candidates.
    log.addRecord(record);
    log.addRecord(record);
    PDFImageOptimizer optimizer(true, true, 5, nullptr, false);
    optimizer.setCandidates(candidates);
    optimizer.setLog(&log);
    ASSERT_EQ(optimizer.walk(*document), PDFImageParser::kDone);
    // The handle was taken before the walk and still shows the new Width, so the object was
    // changed in place.
    EXPECT_EQ(object.get("Width").integerValue(), 80);
    EXPECT_EQ(object.get("Filter").nameValue(), "DCTDecode");
    EXPECT_GT(log.records()[0].imageSizeAfter, 0);
    EXPECT_TRUE(log.records()[1].repeated);
    EXPECT_EQ(log.records()[1].getImageException, u"");
    EXPECT_EQ(log.records()[1].imageSizeAfter, 0);
}

} // namespace
