#include "qvpdf/reencode/PDFImageOptimizer.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/pdflib/Object.h"

namespace {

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
    EXPECT_FALSE(hasFilter(withFilter({"FlateDecode", "DCTDecode"}), "FlateDecode"));
    EXPECT_FALSE(hasFilter(withFilter({"ASCII85Decode"}), "FlateDecode"));
    EXPECT_FALSE(hasFilter(withFilter({"ASCIIHexDecode", "FlateDecode"}), "FlateDecode"));
    EXPECT_FALSE(hasFilter(pdflib::Object::dictionary(), "FlateDecode"));
}

TEST(PDFReencodeRules, ColourSpaceNamesAndQualityLevels) {
    EXPECT_EQ(normalizeColorSpaceName("CalRGB", 3), "DeviceRGB");
    EXPECT_EQ(normalizeColorSpaceName("ICCBased", 1), "DeviceGray");
    EXPECT_EQ(normalizeColorSpaceName("ICCBased", 4), "DeviceCMYK");
    EXPECT_EQ(normalizeColorSpaceName("ICCBased", 2), "ICCBased");
    EXPECT_EQ(normalizeColorSpaceName("Lab", 3), "Lab");
    // Levels outside 1 to 9 would give libjpeg a quality of 5 or 105.
    EXPECT_EQ(effectiveQualityLevel(0), 8);
    EXPECT_EQ(effectiveQualityLevel(10), 8);
    EXPECT_EQ(effectiveQualityLevel(1), 1);
}

} // namespace
