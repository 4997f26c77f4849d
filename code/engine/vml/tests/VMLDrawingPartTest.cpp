/*
 * Exercises the VML crop parser and VMLDrawingPart on drawings built as text in a memory package.
 * The fixture supplies one set of relationships; each test stores its shapes, loads the part, and
 * passes records that carry just a shape id. Reading tests look at what arrives in the record,
 * while the tests that change shapes look at the document, for the crop after saving and loading
 * it again.
 */
#include <gtest/gtest.h>

#include "MemoryPackage.h"
#include "engine/vml/VMLCrop.h"
#include "engine/vml/VMLDrawingPart.h"
#include "engine/xml/XMLStrings.h"

namespace {

const std::u16string kVml = u"ppt/drawings/vmlDrawing1.vml";

// Builds a shape with one image. An empty spid leaves that attribute out, extraAttrs must start
// with a blank because it follows the previous attribute directly, and extraChildren come after
// the image.
std::string shape(const std::string& id, const std::string& spid, const std::string& imagedataAttrs,
                  const std::string& extraAttrs = "", const std::string& extraChildren = "") {
    return "<v:shape id=\"" + id + "\" type=\"#_x0000_t75\" style=\"position:absolute\"" +
           (spid.empty() ? "" : " o:spid=\"" + spid + "\"") + extraAttrs + "><v:imagedata " + imagedataAttrs +
           "/>" + extraChildren + "</v:shape>";
}

class VMLDrawingPartTest : public ::testing::Test {
protected:
    MemoryPackage zip;
    void SetUp() override {
        // Besides a normal target there is one with backslashes and one whose target is the word
        // NULL, for the cases where the text and the part name need care.
        zip.put(u"ppt/drawings/_rels/vmlDrawing1.vml.rels",
                relsXml(relXml("rId1", "image", "../media/image1.emf") + relXml("rId2", "image", "..\\media\\image2.png") +
                        relXml("rId3", "image", "NULL")));
    }
    // Replaces the whole drawing, so it must be called before a part is loaded from it.
    void setShapes(const std::string& shapes) { zip.put(kVml, vmlXml(shapes)); }
    EmbeddedObjectRecord recordFor(const std::u16string& shapeId, int zOrder = 0) {
        EmbeddedObjectRecord r;
        r.shapeId = shapeId;
        r.zOrder = zOrder;
        return r;
    }
    // The shape under test must have the id "s1". If it were not found, the record would stay
    // untouched and the result would be true whatever the shape contains.
    bool convertible(const std::string& shapeXml) {
        setShapes(shapeXml);
        VMLDrawingPart part;
        part.load(zip, kVml);
        EmbeddedObjectRecord r = recordFor(u"s1");
        part.readObjectShape(r, false);
        return !r.keepAsObject;
    }
};

// "f" has nothing left once its suffix is cut off, and "1e999" is too large for a double; both
// must read as 0 like text without a number.
TEST(VMLCropValue, ReadsTheFormsVMLDefines) {
    struct Case {
        std::u16string text;
        double value;
    } cases[] = {
        {u"6554f", 6554.0 / 65536}, {u" 6554f ", 6554.0 / 65536}, {u"-3277f", -3277.0 / 65536},
        {u"50%", 0.5},              {u"12.5%", 0.125},            {u"0.25", 0.25},
        {u".1", 0.1},               {u"", 0.0},                   {u"f", 0.0},
        {u"abc", 0.0},              {u"1e999", 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(vml::parseVMLCropValue(c.text), c.value) << narrow(c.text);
}

// The second shape has the id "other", so only its spid can lead to it. Its crop mixes the three
// notations, and each must become a fraction.
TEST_F(VMLDrawingPartTest, ReadsPreviewByShapeIdOrSpid) {
    setShapes(shape("_x0000_s1025", "", "o:relid=\"rId1\" o:title=\"\"") +
              shape("other", "_x0000_s1026", "o:relid=\"rId2\" cropleft=\"6554f\" croptop=\"25%\" cropbottom=\"0.5\""));
    VMLDrawingPart part;
    part.load(zip, kVml);
    EXPECT_EQ(part.shapeCount(), 2);

    EmbeddedObjectRecord byId = recordFor(u"_x0000_s1025");
    part.readObjectShape(byId, false);
    EXPECT_EQ(byId.preview.relationshipId, u"rId1");
    EXPECT_EQ(byId.preview.mediaPartName, u"ppt/media/image1.emf");
    EXPECT_EQ(byId.previewTargetText, u"../media/image1.emf");
    EXPECT_TRUE(byId.previewCrop.isZero());

    EmbeddedObjectRecord bySpid = recordFor(u"_x0000_s1026");
    part.readObjectShape(bySpid, false);
    EXPECT_EQ(bySpid.preview.mediaPartName, u"ppt/media/image2.png");
    // The relationship is stored with backslashes, yet the target text is expected with forward
    // slashes.
    EXPECT_EQ(bySpid.previewTargetText, u"../media/image2.png");
    EXPECT_DOUBLE_EQ(bySpid.previewCrop.left, 6554.0 / 65536);
    EXPECT_DOUBLE_EQ(bySpid.previewCrop.top, 0.25);
    EXPECT_DOUBLE_EQ(bySpid.previewCrop.bottom, 0.5);

    EmbeddedObjectRecord missing = recordFor(u"_x0000_s9999");
    part.readObjectShape(missing, false);
    EXPECT_TRUE(missing.preview.relationshipId.empty());
    // A missing shape is not judged, so the record is not marked as one to keep.
    EXPECT_FALSE(missing.keepAsObject);
}

// Covers shapes that are found but whose preview is doubtful: a repeated id, a target that names
// no part, two images, and a crop of 0.6 and 40% that together take the full width.
TEST_F(VMLDrawingPartTest, PreviewEdgeCases) {
    setShapes(shape("dup", "", "o:relid=\"rId1\"") + shape("dup", "", "o:relid=\"rId2\"") +
              shape("detached", "", "o:relid=\"rId3\"") +
              "<v:shape id=\"two\"><v:imagedata o:relid=\"rId1\"/><v:imagedata o:relid=\"rId2\"/></v:shape>" +
              shape("nothing-left", "", "o:relid=\"rId1\" cropleft=\"0.6\" cropright=\"40%\""));
    VMLDrawingPart part;
    part.load(zip, kVml);

    EmbeddedObjectRecord dup = recordFor(u"dup");
    part.readObjectShape(dup, false);
    EXPECT_EQ(dup.preview.relationshipId, u"rId1") << "the first of two shapes with one id counts";

    EmbeddedObjectRecord detached = recordFor(u"detached");
    part.readObjectShape(detached, false);
    EXPECT_EQ(detached.preview.relationshipId, u"rId3");
    EXPECT_TRUE(detached.preview.mediaPartName.empty()) << "a NULL target names no part";

    EmbeddedObjectRecord two = recordFor(u"two");
    part.readObjectShape(two, false);
    EXPECT_TRUE(two.preview.relationshipId.empty()) << "two imagedata elements are ambiguous";

    EmbeddedObjectRecord empty = recordFor(u"nothing-left");
    part.readObjectShape(empty, false);
    EXPECT_EQ(empty.preview.relationshipId, u"rId1");
    EXPECT_TRUE(empty.previewCrop.isZero()) << "a crop that leaves nothing visible is ignored";
}

// 72pt is 1 inch and 144pt is 2 inches, so the edges are 1, 0, 1 + 2 and 0 + 2. The grey picture
// and the text box would make a presentation's shape an object to keep; here the flag must stay
// false.
TEST_F(VMLDrawingPartTest, WorkbookShapesGiveBoundsAndAreNotJudged) {
    setShapes("<v:shape id=\"_x0000_s1025\" style=\"margin-left:72pt;margin-top:0;width:2in;height:144pt\">"
              "<v:imagedata o:relid=\"rId1\" grayscale=\"t\"/><v:textbox/></v:shape>");
    VMLDrawingPart part;
    part.load(zip, kVml);
    EmbeddedObjectRecord r = recordFor(u"_x0000_s1025");
    part.readObjectShape(r, true);
    EXPECT_EQ(r.bounds, QVRectangle(1, 0, 3, 2));
    EXPECT_EQ(r.preview.mediaPartName, u"ppt/media/image1.emf");
    EXPECT_FALSE(r.keepAsObject);
}

// Each refused case departs from a plain frame in one respect, so a wrong result points to one
// rule. The pairs with a value on and off show that fill, stroke and grayscale are judged by value
// and not by their presence.
TEST_F(VMLDrawingPartTest, ConvertibleOnlyWhenPlainPictureFrame) {
    const std::string lock = "<o:lock v:ext=\"edit\" aspectratio=\"t\"/>";
    struct Case {
        const char* what;
        std::string xml;
        bool convertible;
    } cases[] = {
        {"plain frame", shape("s1", "s1", "o:relid=\"rId1\" croptop=\"100f\"", "", lock), true},
        {"extra o:ole attribute", shape("s1", "", "o:relid=\"rId1\"", " o:ole=\"\""), false},
        {"text box", shape("s1", "", "o:relid=\"rId1\"", "", "<v:textbox/>"), false},
        {"fill switched off", shape("s1", "", "o:relid=\"rId1\"", "", "<v:fill on=\"false\"/>"), true},
        {"fill switched on", shape("s1", "", "o:relid=\"rId1\"", "", "<v:fill on=\"t\"/>"), false},
        {"fill colour", shape("s1", "", "o:relid=\"rId1\"", "", "<v:fill color=\"red\"/>"), false},
        {"outline", shape("s1", "", "o:relid=\"rId1\"", "", "<v:stroke on=\"t\"/>"), false},
        {"no outline", shape("s1", "", "o:relid=\"rId1\"", "", "<v:stroke on=\"f\"/>"), true},
        {"lock without aspect", shape("s1", "", "o:relid=\"rId1\"", "", "<o:lock aspectratio=\"f\"/>"), false},
        {"grey", shape("s1", "", "o:relid=\"rId1\" grayscale=\"t\""), false},
        {"not grey", shape("s1", "", "o:relid=\"rId1\" grayscale=\"f\""), true},
        {"no picture", "<v:shape id=\"s1\"><o:lock v:ext=\"edit\"/></v:shape>", false},
        {"comment and text between children",
         "<v:shape id=\"s1\"> <!-- c --> <v:imagedata o:relid=\"rId1\"/> </v:shape>", true},
    };
    for (const Case& c : cases) EXPECT_EQ(convertible(c.xml), c.convertible) << c.what;
}

// The shape itself is a plain frame, so the flag can only be true because it was set before. The
// preview must still be read, since the flag stops the examination but not the reading.
TEST_F(VMLDrawingPartTest, KeptObjectIsNotExaminedAgain) {
    setShapes(shape("s1", "", "o:relid=\"rId1\""));
    VMLDrawingPart part;
    part.load(zip, kVml);
    EmbeddedObjectRecord r = recordFor(u"s1");
    r.keepAsObject = true;
    part.readObjectShape(r, false);
    EXPECT_TRUE(r.keepAsObject);
    EXPECT_EQ(r.preview.relationshipId, u"rId1");
}

TEST_F(VMLDrawingPartTest, WriteCropGoesToTheShapeOfTheRecord) {
    // The object's frame is the first on its slide, but its shape is the second in the drawing.
    setShapes(shape("a", "", "o:relid=\"rId1\" croptop=\"100f\"") +
              shape("b", "", "o:relid=\"rId2\" croptop=\"100f\" cropright=\"5f\""));
    {
        VMLDrawingPart part;
        part.load(zip, kVml);
        // The zero for the top removes the existing croptop, and the one for the bottom adds
        // nothing. The old cropright of "5f" is replaced by the negative value.
        part.writeCrop(recordFor(u"b", 0), 0.1, 0, -0.05, 0);
        // No shape has this id, so the call must change nothing and raise no error.
        part.writeCrop(recordFor(u"missing", 0), 0.3, 0.3, 0.3, 0.3);
        part.save();
    }
    // Both writeCrop calls only touch the document in memory; the single save replaces the entry
    // once.
    EXPECT_EQ(zip.replaceCount[kVml], 1);
    // A second object reads the stored part, so the values below come from the package and not
    // from the first document.
    VMLDrawingPart reread;
    reread.load(zip, kVml);
    auto* a = xml::firstElementNS(reread.findShape(u"a"), u"urn:schemas-microsoft-com:vml", u"imagedata");
    auto* b = xml::firstElementNS(reread.findShape(u"b"), u"urn:schemas-microsoft-com:vml", u"imagedata");
    // The other shape keeps its crop, which shows that the shape was chosen by id and not by its
    // position.
    EXPECT_EQ(xml::str(a->getAttribute(xml::x(u"croptop"))), u"100f");
    EXPECT_EQ(xml::str(b->getAttribute(xml::x(u"cropleft"))), u"6554f");
    EXPECT_EQ(xml::str(b->getAttribute(xml::x(u"cropright"))), u"-3277f");
    EXPECT_FALSE(b->hasAttribute(xml::x(u"croptop")));
    EXPECT_FALSE(b->hasAttribute(xml::x(u"cropbottom")));
}

TEST_F(VMLDrawingPartTest, RemoveShapeTakesTheFirstMatchOnly) {
    setShapes(shape("x", "", "o:relid=\"rId1\"") + shape("y", "x", "o:relid=\"rId2\"") + shape("z", "", ""));
    VMLDrawingPart part;
    part.load(zip, kVml);
    // Two shapes answer to "x", the first by id and the second by spid. One call takes the first,
    // and a search for "x" then finds the second.
    part.removeShape(recordFor(u"x"));
    EXPECT_EQ(part.shapeCount(), 2);
    EXPECT_EQ(part.findShape(u"x"), part.findShape(u"y")) << "the shape whose spid is x remains";
    // The shape "z" has no spid, so an empty id would match it if findShape did not turn empty ids
    // away.
    part.removeShape(recordFor(u""));
    EXPECT_EQ(part.shapeCount(), 2);
}

} // namespace
