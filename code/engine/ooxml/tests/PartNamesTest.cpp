/*
 * Pins down the text and number helpers that the package code builds on: splitting and resolving
 * part names, mapping extensions and type codes, finding the highest image number, reading VML
 * styles and converting units. The helpers are called with literal inputs, without a package or a
 * parser. Several expectations record edge behaviour that callers have to allow for, such as a dot
 * in a folder name or a number too large to count.
 */
#include "engine/ooxml/PartNames.h"

#include <gtest/gtest.h>

#include "engine/ooxml/Units.h"
#include "engine/ooxml/VMLStyle.h"

namespace {

TEST(PartNames, NameArithmetic) {
    EXPECT_EQ(extensionOf(u"word/media/image1.jpeg"), u".jpeg");
    EXPECT_EQ(extensionOf(u"word/media/image1"), u"");
    // The last dot of the whole text counts, even one in a folder name, so the extension can
    // contain a "/". replaceExtension cuts at the same place, which turns "a.b/c" into "a.png".
    EXPECT_EQ(extensionOf(u"a.b/c"), u".b/c");
    EXPECT_EQ(replaceExtension(u"a.b/c", u".png"), u"a.png");
    EXPECT_EQ(replaceExtension(u"../media/image1.png", u".jpeg"), u"../media/image1.jpeg");
    // Without a dot there is nothing to replace, and no extension is appended.
    EXPECT_EQ(replaceExtension(u"noext", u".png"), u"noext");
    EXPECT_EQ(fileNameOf(u"ppt/media/image2.png"), u"image2.png");
    EXPECT_EQ(fileNameOf(u"image2.png"), u"image2.png");
    EXPECT_EQ(fileNameOf(u"ppt/media/"), u"");
    EXPECT_EQ(siblingPartName(u"xl/media/image1.png", u"image2.png"), u"xl/media/image2.png");
    // A name without a folder (a target beside its part) has its siblings beside it too.
    EXPECT_EQ(siblingPartName(u"image1.png", u"image2.png"), u"image2.png");
    EXPECT_EQ(toForwardSlashes(u"..\\media\\a.png"), u"../media/a.png");
}

TEST(PartNames, RelationshipsPartOfAPart) {
    // The empty name stands for the package itself, whose relationships are in the root _rels
    // folder.
    EXPECT_EQ(relsPathOf(u""), u"_rels/.rels");
    EXPECT_EQ(relsPathOf(u"ppt/slides/slide1.xml"), u"ppt/slides/_rels/slide1.xml.rels");
    EXPECT_EQ(relsPathOf(u"/x.xml"), u"/_rels/x.xml.rels");
    EXPECT_EQ(relsPathOf(u"root.xml"), u"_rels/root.xml.rels");
}

TEST(PartNames, TargetResolution) {
    struct Case {
        const char16_t* rels;
        const char16_t* target;
        const char16_t* expected;
    } cases[] = {
        {u"_rels/.rels", u"ppt/presentation.xml", u"ppt/presentation.xml"},
        {u"_rels/.rels", u"/ppt/presentation.xml", u"ppt/presentation.xml"},
        {u"ppt/slides/_rels/slide1.xml.rels", u"../media/image1.png", u"ppt/media/image1.png"},
        {u"ppt/slides/_rels/slide1.xml.rels", u"slide2.xml", u"ppt/slides/slide2.xml"},
        {u"xl/worksheets/_rels/sheet1.xml.rels", u"/xl/media/image1.png", u"xl/media/image1.png"},
        {u"xl/drawings/_rels/drawing1.xml.rels", u"../../customXml/item1.xml", u"customXml/item1.xml"},
        {u"ppt/slides/_rels/slide1.xml.rels", u"", u""},
        // "../" in the middle steps up from where it stands
        {u"ppt/slides/_rels/slide1.xml.rels", u"media/../x.png", u"ppt/slides/x.png"},
        {u"ppt/slides/_rels/slide1.xml.rels", u"./../media/./a.png", u"ppt/media/a.png"},
        // more "../" than folders stops at the package root
        {u"ppt/slides/_rels/slide1.xml.rels", u"../../../../evil.png", u"evil.png"},
        {u"_rels/.rels", u"../x.xml", u"x.xml"},
        {u"ppt/slides/_rels/slide1.xml.rels", u"/../x.xml", u"x.xml"},
        // a folder target keeps its trailing "/"
        {u"ppt/slides/_rels/slide1.xml.rels", u"../drawings/", u"ppt/drawings/"},
        {u"ppt/slides/_rels/slide1.xml.rels", u"..", u"ppt/"},
    };
    // The message narrows the target character by character, which works because the targets are
    // ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(resolveRelationshipTarget(c.rels, c.target), std::u16string(c.expected))
            << std::string(c.target, c.target + std::char_traits<char16_t>::length(c.target));
}

// The last extension alone decides, without regard to case, so "a.docx.bak" is no office file; nor
// is the older .xls.
TEST(PartNames, ExtensionClassesAndPictureTypes) {
    EXPECT_EQ(officeKindForExtension(u"/home/u/Report.DOCX"), 1);
    EXPECT_EQ(officeKindForExtension(u"a.docx.bak"), 0);
    EXPECT_EQ(officeKindForExtension(u"noext"), 0);
    EXPECT_EQ(officeKindForExtension(u"ppt/embeddings/show.ppsm"), 2);
    EXPECT_EQ(officeKindForExtension(u"x.xlam"), 3);
    EXPECT_EQ(officeKindForExtension(u"x.xls"), 0);

    // Indexed by the code: 2 to 6 map to 1 to 5, and the others to 0.
    const int kinds[] = {0, 0, 1, 2, 3, 4, 5, 0, 0, 0};
    for (int code = 0; code < 10; ++code) EXPECT_EQ(imageKindFromFileType(code), kinds[code]) << code;
    const char16_t* extensions[] = {u"", u"", u".png", u".jpeg", u".tiff", u".bmp", u"", u".wmf", u".emf", u""};
    for (int code = 0; code < 10; ++code) EXPECT_EQ(extensionForPictureType(code), extensions[code]) << code;
}

// Numbers are compared by value, so 10 beats 9 although "9" sorts later as text. The word "image"
// must be in lower case and have digits behind it; "Image5" and "image.png" count as 0.
TEST(PartNames, HighestImageNumber) {
    EXPECT_EQ(highestImageNumber({u"ppt/media/image9.png", u"ppt/media/image10.emf", u"ppt/embeddings/oleObject1.bin"}), 10);
    EXPECT_EQ(highestImageNumber({u"ppt/embeddings/oleObject1.bin", u"ppt/media/Image5.png", u"media/image.png"}), 0);
    EXPECT_EQ(highestImageNumber({u"ppt/media/image1image22.png"}), 22);
    EXPECT_EQ(highestImageNumber({u"ppt/media/image22image.png"}), 22);
    // A number beyond the 32-bit range is ignored, so 3 wins.
    EXPECT_EQ(highestImageNumber({u"ppt/media/image99999999999.png", u"ppt/media/image3.png"}), 3);
    EXPECT_EQ(highestImageNumber({}), 0);
}

TEST(PartNames, VMLStyleReaders) {
    // 12pt is 12/72 inch, -4.5pt is -0.0625 and 38.1mm is 38.1/25.4 = 1.5. The last property has
    // no ";" behind it and is read to the end of the text.
    const std::u16string style = u"position:absolute;margin-left:12pt;margin-top:-4.5pt;width:1.5in;height:38.1mm;"
                                 u"z-index:-251658240;mso-position-horizontal-relative:page";
    EXPECT_NEAR(vmlMarginLeft(style), 12.0 / 72.0, 1e-9);
    EXPECT_NEAR(vmlMarginTop(style), -0.0625, 1e-9);
    EXPECT_NEAR(vmlWidth(style), 1.5, 1e-9);
    EXPECT_NEAR(vmlHeight(style), 1.5, 1e-9);
    EXPECT_EQ(vmlZIndex(style), u"-251658240");
    EXPECT_EQ(vmlHorizontalRelative(style), u"page");
    EXPECT_EQ(vmlVerticalRelative(style), u"");

    EXPECT_NEAR(vmlWidth(u"width:100px"), 100.0, 1e-9);
    // 3pc is 3/6 = 0.5 inch and 2.54cm is 1 inch. Reading both from one text shows that the unit
    // is looked for only inside the property's own value.
    EXPECT_NEAR(vmlWidth(u"width:3pc;height:2.54cm"), 0.5, 1e-9);
    EXPECT_NEAR(vmlHeight(u"width:3pc;height:2.54cm"), 1.0, 1e-9);
    EXPECT_NEAR(vmlWidth(u"width:7"), 7.0, 1e-9);
    EXPECT_EQ(vmlWidth(u"height:1in"), 0.0);
    EXPECT_EQ(vmlWidth(u"width:abc"), 0.0);
    EXPECT_EQ(vmlZIndex(u"z-index: 5;x:1"), u" 5");
    EXPECT_EQ(vmlZIndex(u"width:1pt"), u"");
}

TEST(PartNames, UnitsAndOverlap) {
    EXPECT_DOUBLE_EQ(emuToInches(914400), 1.0);
    EXPECT_DOUBLE_EQ(inchesToEMU(0.5), 457200);
    // A round trip shows only that the two conversions are inverse to each other, not which scale
    // they use.
    EXPECT_DOUBLE_EQ(fromVMLFraction(toVMLFraction(0.25)), 0.25);
    EXPECT_DOUBLE_EQ(toDrawingMLPercent(0.5), 50000);
    // A local type is enough, since rectanglesOverlap reads the four edges by member name.
    // Touching edges count as overlap; a gap of 0.01 does not.
    struct R { double left, top, right, bottom; };
    EXPECT_TRUE(rectanglesOverlap(R{0, 0, 1, 1}, R{1, 0, 2, 1}));  // shared edge
    EXPECT_TRUE(rectanglesOverlap(R{0, 0, 2, 2}, R{0.5, 0.5, 1, 1}));
    EXPECT_FALSE(rectanglesOverlap(R{0, 0, 1, 1}, R{1.01, 0, 2, 1}));
    EXPECT_FALSE(rectanglesOverlap(R{0, 0, 1, 1}, R{0, 1.5, 1, 2}));
}

} // namespace
