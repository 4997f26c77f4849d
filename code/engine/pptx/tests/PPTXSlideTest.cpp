/*
 * Runs the slide handler on small presentations built in memory and checks the recorded uses,
 * placements and objects, and the XML written back. Collecting builds a new handler for each part,
 * while the result lists and the recording package carry over within a test, which lets sharing
 * between slides be checked. The write tests collect first and give the results to a second
 * handler on the same zip, so locators and records are tried in both directions. The last test
 * reads transforms from a layout part directly.
 */
#include <gtest/gtest.h>

#include "PptxTestSupport.h"
#include "engine/package/Locator.h"
#include "engine/pptx/LayoutPart.h"
#include "engine/pptx/PPTXSlide.h"
#include "engine/xml/XMLStrings.h"

using namespace pptxfix;

namespace {

const std::u16string kSlide1 = u"ppt/slides/slide1.xml";
const std::u16string kSlide2 = u"ppt/slides/slide2.xml";
const std::u16string kLayout = u"ppt/slideLayouts/slideLayout1.xml";

// Fixed ids for the cases under test: rId2 is a real PNG, rId3 a part that holds no picture, rId4
// a part that does not exist and rId5 an external target.
std::string slideRels(const std::string& more = "") {
    return relsXml(relXml("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                   relXml("rId2", "image", "../media/image1.png") + relXml("rId3", "image", "../media/image2.png") +
                   relXml("rId4", "image", "../media/missing.png") + relXml("rId5", "image", "http://x/y.png", "External") +
                   more);
}

// Holds what a caller would own. The test framework builds a new fixture for each test, so nothing
// leaks from one test to the next.
class PPTXSlideTest : public ::testing::Test {
protected:
    MemoryPackage zip;
    RecordingPackage package;
    RecordingFactory factory;
    TestSettings settings;
    QuietProgress progress;
    SettingsMap map{{1, &settings}};
    std::vector<PictureUse> uses;
    std::vector<std::shared_ptr<NestedInfo>> nested;
    std::vector<EmbeddedObjectRecord> objects;
    std::vector<EmbeddedObjectRecord> second;

    void SetUp() override {
        zip.put(u"ppt/media/image1.png", png(4, 4));
        // Present in the package but not a picture, so its use is recorded with an unrecognised
        // type. The missing.png named by rId4 is deliberately never added.
        zip.put(u"ppt/media/image2.png", "not a picture");
        zip.put(u"ppt/slideLayouts/_rels/slideLayout1.xml.rels", relsXml(""));
    }
    void addPart(const std::u16string& name, const std::string& xml, const std::string& rels) {
        zip.put(name, xml);
        std::u16string relsName = name.substr(0, name.rfind(u'/')) + u"/_rels" + name.substr(name.rfind(u'/')) + u".rels";
        zip.put(relsName, rels);
    }
    void collect(const std::u16string& name) {
        // The slide measures 10 by 7.5 inches, which the background test expects back as its
        // rectangle.
        PPTXSlide handler(name, &settings, &map, &progress, 10, 7.5);
        handler.process(package, zip, uses, nested, objects, second, factory);
    }
    // Kept apart from SetUp, so a test that does not call it has a layout relationship but no
    // layout part.
    void layout(const std::string& tree) { zip.put(kLayout, part("sldLayout", tree)); }
    // An empty transform gives a placeholder without a place of its own.
    static std::string placeholderShape(const std::string& ph, const std::string& transform) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"ph\"/><p:cNvSpPr/><p:nvPr>" + ph +
               "</p:nvPr></p:nvSpPr><p:spPr>" + transform + "</p:spPr></p:sp>";
    }
};

// Seven pictures on one slide cover a normal use, an unrecognised file, a missing part, an
// external target, a recoloured picture, a transform with two offsets and a fill with two blips.
TEST_F(PPTXSlideTest, PicturesAreSharedPerMediaPartWithOnePlacementPerUse) {
    addPart(kSlide1,
            slide(pic("rId2", xfrm("a", 1, 0.5, 2, 1), "<a:srcRect l=\"10000\" r=\"-5000\"/>") +
                  pic("rId3", xfrm("a", 0, 0, 1, 1)) + pic("rId4", xfrm("a", 0, 0, 1, 1)) +
                  pic("rId5", xfrm("a", 0, 0, 1, 1)) + pic("rId2", xfrm("a", 0, 0, 1, 1), "", "<a:clrChange/>") +
                  pic("rId2", "<a:xfrm><a:off x=\"1\" y=\"1\"/><a:off x=\"2\" y=\"2\"/></a:xfrm>") +
                  "<p:pic><p:blipFill><a:blip r:embed=\"rId2\"/><a:extLst><a:blip r:embed=\"rId2\"/></a:extLst>"
                  "</p:blipFill><p:spPr>" + xfrm("a", 0, 0, 1, 1) + "</p:spPr></p:pic>"),
            slideRels());
    addPart(kSlide2, slide(pic("rId2", xfrm("a", 0, 0, 4, 3))), slideRels());
    collect(kSlide1);
    collect(kSlide2);

    // image1 three times on slide 1 (one recoloured, one without a usable transform), image2 once,
    // the missing, external and doubly-blipped pictures not at all; image1 once more on slide 2.
    ASSERT_EQ(uses.size(), 5u);
    // Five uses share two pictures, one per media part; the unrecognised file gets one as well.
    EXPECT_EQ(factory.created, 2);
    // The second number counts the p:pic elements of the slide, including the three that gave no
    // use.
    EXPECT_EQ(uses[0].locator, u"pic:0:7");
    EXPECT_EQ(uses[0].owningPartName, kSlide1);
    EXPECT_EQ(uses[0].relationshipId, u"rId2");
    EXPECT_EQ(uses[1].mediaPartName, u"ppt/media/image2.png");
    EXPECT_EQ(uses[1].pictureType, IOptimizableImage::kNotRecognised);
    // The pictures at index 2 and 3 were skipped, yet the next one keeps its own position 4.
    EXPECT_EQ(uses[2].locator, u"pic:4:7");
    EXPECT_TRUE(uses[2].colourChange);
    EXPECT_FALSE(uses[0].colourChange);
    EXPECT_EQ(uses[3].locator, u"pic:5:7");
    EXPECT_EQ(uses[4].owningPartName, kSlide2);

    RecordedImage& image1 = package.recorded(uses[0].pictureIndex);
    EXPECT_EQ(image1.kind, IOptimizableImage::kPNG);
    EXPECT_FALSE(image1.losslessOnly);
    EXPECT_EQ(image1.dpi, 107);
    // Three placements come from slide 1 and one from slide 2.
    ASSERT_EQ(image1.placements.size(), 4u);
    // The source rectangle had l 10000 and r -5000, that is 10 % and minus 5 %; the negative side
    // is kept and not cut to zero.
    EXPECT_EQ(image1.placements[0].first, QVRectangle(0.1, 0, -0.05, 0));
    // The helper takes left, top, width and height, so 1, 0.5, 2, 1 ends at right 3 and bottom
    // 1.5.
    EXPECT_EQ(image1.placements[0].second, QVRectangle(1, 0.5, 3, 1.5));
    EXPECT_EQ(image1.placements[2].second, QVRectangle(0, 0, 0, 0)) << "a transform with two offsets gives zero";
    EXPECT_EQ(image1.placements[3].second, QVRectangle(0, 0, 4, 3));
    // The fourth placement of image1: the index runs on across slides.
    EXPECT_EQ(uses[4].placementIndex, 3);
    EXPECT_EQ(uses[4].pictureIndex, uses[0].pictureIndex);
}

// One picture and one fill sit two groups deep, and a second fill stands outside the groups as a
// control.
TEST_F(PPTXSlideTest, GroupTransformsApplyToPicturesAndShapeFills) {
    // Each group halves its children; the inner one also moves them by an inch.
    const std::string inner = group(1, 0, 1, 1, 2, 2,
                                    pic("rId2", xfrm("a", 1, 0.5, 2, 1)) + filledShape("rId2", xfrm("a", 1, 0.5, 2, 1)));
    addPart(kSlide1, slide(group(0, 0, 1, 1, 2, 2, inner) + filledShape("rId2", xfrm("a", 1, 0.5, 2, 1))), slideRels());
    collect(kSlide1);
    ASSERT_EQ(uses.size(), 3u);
    EXPECT_EQ(uses[0].locator, u"pic:0:1");
    // Fills are counted in a list of their own, and the picture's p:blipFill is not among them,
    // hence two fills and not three.
    EXPECT_EQ(uses[1].locator, u"fill:0:2");
    EXPECT_EQ(uses[2].locator, u"fill:1:2");
    const auto& placements = package.recorded(0).placements;
    // The left edge 1 becomes 1 + 0.5 = 1.5 in the inner group and 0.75 in the outer one; the top
    // 0.5 becomes 0.25 and then 0.125.
    const QVRectangle nested(0.25 + 0.5, 0.125, 0.75 + 0.5, 0.375);
    // Compares with a tolerance, since the scaled edges are computed in floating point.
    auto near = [](const QVRectangle& a, const QVRectangle& b) {
        return std::abs(a.left - b.left) < 1e-9 && std::abs(a.top - b.top) < 1e-9 && std::abs(a.right - b.right) < 1e-9 &&
               std::abs(a.bottom - b.bottom) < 1e-9;
    };
    EXPECT_TRUE(near(placements[0].second, nested));
    EXPECT_TRUE(near(placements[1].second, nested)) << "a shape fill in groups is scaled like a picture";
    EXPECT_TRUE(near(placements[2].second, QVRectangle(1, 0.5, 3, 1.5)));
}

TEST_F(PPTXSlideTest, PlaceholderPicturesTakeTheLayoutsRectangle) {
    // The layout's group has no transform, so the placeholder's own coordinates stand unchanged.
    const std::string inLayoutGroup = "<p:grpSp><p:nvGrpSpPr/><p:grpSpPr/>" +
                                      placeholderShape("<p:ph type=\"pic\" idx=\"13\"/>", xfrm("a", 1, 0.5, 2, 1)) +
                                      "</p:grpSp>";
    // The first shape has a rectangle but no p:ph, so it must not be picked. The body placeholder
    // 15 has the key but no rectangle.
    layout("<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"plain\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" +
           xfrm("a", 5, 5, 1, 1) + "</p:spPr></p:sp>" + inLayoutGroup +
           placeholderShape("<p:ph idx=\"14\"/>", xfrm("a", 0, 0, 3, 3)) +
           placeholderShape("<p:ph type=\"body\" idx=\"15\"/>", ""));
    const std::string ph13 = "<p:nvPr><p:ph type=\"pic\" idx=\"13\"/></p:nvPr>";
    // Six pictures without a transform. The third has index 14 but a type the layout's placeholder
    // lacks, the fourth has an empty key, the fifth meets the placeholder without a rectangle and
    // the sixth is no placeholder at all.
    addPart(kSlide1,
            slide(pic("rId2", "", "", "", ph13) + pic("rId2", "", "", "", "<p:nvPr><p:ph idx=\"14\"/></p:nvPr>") +
                  pic("rId2", "", "", "", "<p:nvPr><p:ph type=\"pic\" idx=\"14\"/></p:nvPr>") +
                  pic("rId2", "", "", "", "<p:nvPr><p:ph/></p:nvPr>") +
                  pic("rId2", "", "", "", "<p:nvPr><p:ph type=\"body\" idx=\"15\"/></p:nvPr>") + pic("rId2", "")),
            slideRels());
    collect(kSlide1);
    ASSERT_EQ(uses.size(), 2u) << "only the keys (pic, 13) and (, 14) have a layout rectangle";
    EXPECT_EQ(uses[0].locator, u"pic:0:6");
    EXPECT_EQ(uses[1].locator, u"pic:1:6");
    EXPECT_EQ(package.recorded(0).placements[0].second, QVRectangle(1, 0.5, 3, 1.5));
    EXPECT_EQ(package.recorded(0).placements[1].second, QVRectangle(0, 0, 3, 3));

    // A master has no layout: its placeholder pictures are not shown by themselves.
    addPart(u"ppt/slideMasters/slideMaster1.xml", part("sldMaster", pic("rId2", "", "", "", ph13)),
            relsXml(relXml("rId2", "image", "../media/image1.png")));
    collect(u"ppt/slideMasters/slideMaster1.xml");
    // Still the two uses from the slide, since the list carries over between the calls.
    EXPECT_EQ(uses.size(), 2u);
}

TEST_F(PPTXSlideTest, BackgroundCoversTheSlide) {
    // The tiled fill refers to rId3, so it has a picture of its own and adds no placement to the
    // background's.
    addPart(kSlide1, slide(filledShape("rId3", xfrm("a", 0, 0, 1, 1), "<a:tile sx=\"100000\" sy=\"100000\"/>"),
                           pictureBackground("rId2", "<a:srcRect t=\"20000\"/>")),
            slideRels());
    collect(kSlide1);
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_TRUE(uses[0].colourChange) << "a tiled fill is never written back";
    // Fills are collected before the background, so dropping the first use leaves the background
    // at index 0.
    uses.erase(uses.begin());
    EXPECT_FALSE(uses[0].colourChange);
    EXPECT_EQ(uses[0].locator, u"bkg:0:1");
    EXPECT_EQ(package.recorded(uses[0].pictureIndex).placements[0].second, QVRectangle(0, 0, 10, 7.5));
    EXPECT_EQ(package.recorded(uses[0].pictureIndex).placements[0].first, QVRectangle(0, 0.2, 0, 0));
}

// Adds the embedded parts and the drawing's relationships. Each test writes the drawing itself,
// because the shapes are what varies.
class PPTXObjectTest : public PPTXSlideTest {
protected:
    const std::u16string kVml = u"ppt/drawings/vmlDrawing1.vml";
    void SetUp() override {
        PPTXSlideTest::SetUp();
        zip.put(u"ppt/embeddings/oleObject1.bin", "ole");
        zip.put(u"ppt/embeddings/Microsoft_Excel_Worksheet1.xlsx", "PK");
        zip.put(u"ppt/media/image3.emf", std::string("\x01\0\0\0", 4) + std::string(40, '\0') + " EMF");
        zip.put(u"ppt/drawings/_rels/vmlDrawing1.vml.rels",
                relsXml(relXml("rId1", "image", "../media/image1.png") + relXml("rId2", "image", "../media/image3.emf")));
    }
    // rId10 is a plain OLE object, rId11 a workbook and rId13 an external link. rId12 leads to the
    // drawing, without which the object pass records nothing.
    std::string objectRels() {
        return slideRels(relXml("rId10", "oleObject", "../embeddings/oleObject1.bin") +
                         relXml("rId11", "package", "../embeddings/Microsoft_Excel_Worksheet1.xlsx") +
                         relXml("rId12", "vmlDrawing", "../drawings/vmlDrawing1.vml") +
                         relXml("rId13", "oleObject", "file:///C:/linked.xls", "External"));
    }
};

TEST_F(PPTXObjectTest, FramesBecomeObjectRecordsWithTheirShapesPreview) {
    // The shapes stand in another order than the frames.
    zip.put(kVml, vmlXml(vmlShape("_x0000_s1027", "rId1", " cropleft=\"6554f\"") + vmlShape("_x0000_s1026", "rId1") +
                         vmlShape("_x0000_s1028", "rId1", "", "<v:stroke on=\"t\"/>")));
    // Six frames: a table, a plain object, an object shown as an icon, a workbook, a linked object
    // and an object whose shape is not in the drawing.
    addPart(kSlide1,
            slide("<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"7\" name=\"Table\"/></p:nvGraphicFramePr>"
                  "</p:graphicFrame>" +
                  oleFrame("4", "rId10", "_x0000_s1026") +
                  oleFrame("5", "rId10", "_x0000_s1027", "showAsIcon=\"true\" progId=\"AcroExch.Document.DC\"", "") +
                  oleFrame("6", "rId11", "_x0000_s1028", "progId=\"Excel.Sheet.12\"") +
                  oleFrame("8", "rId13", "_x0000_s1029") + oleFrame("9", "rId10", "_x0000_s1030")),
            objectRels());
    collect(kSlide1);

    EXPECT_TRUE(uses.empty()) << "fallback pictures belong to their objects";
    ASSERT_EQ(objects.size(), 3u) << "no object, a linked object and a shape that is missing give no record";
    const EmbeddedObjectRecord& plain = objects[0];
    // The table in front takes position 0, though it gives no record.
    EXPECT_EQ(plain.zOrder, 1);
    EXPECT_EQ(plain.shapeId, u"_x0000_s1026");
    EXPECT_EQ(plain.frameId, u"4");
    EXPECT_EQ(plain.frameName, u"Object 4");
    EXPECT_EQ(plain.objectRelationshipId, u"rId10");
    EXPECT_EQ(plain.objectTarget, u"ppt/embeddings/oleObject1.bin");
    EXPECT_EQ(plain.objectOwningPartName, kSlide1);
    EXPECT_EQ(plain.preview.owningPartName, kVml);
    EXPECT_EQ(plain.preview.mediaPartName, u"ppt/media/image1.png");
    EXPECT_EQ(plain.previewTargetText, u"../media/image1.png");
    // One inch, kept as the text of the file.
    EXPECT_EQ(plain.offsetX, u"914400");
    EXPECT_EQ(plain.extentCy, u"914400");
    EXPECT_EQ(plain.aspectLockText, u"1");
    // The target ends in .bin, which is no Office package; the workbook further down is the
    // opposite case.
    EXPECT_FALSE(plain.keepAsObject);
    EXPECT_FALSE(plain.shownAsIcon);
    EXPECT_FALSE(plain.acrobat);
    EXPECT_TRUE(plain.previewCrop.isZero());

    const EmbeddedObjectRecord& icon = objects[1];
    EXPECT_TRUE(icon.shownAsIcon);
    EXPECT_TRUE(icon.acrobat);
    EXPECT_EQ(icon.aspectLockText, u"1");
    // The suffix f stands for 65536ths, so 6554f is a crop of just over a tenth.
    EXPECT_DOUBLE_EQ(icon.previewCrop.left, 6554.0 / 65536);
    EXPECT_EQ(icon.preview.pictureIndex, plain.preview.pictureIndex) << "one preview picture, two placements";
    EXPECT_EQ(icon.preview.placementIndex, 1);

    EXPECT_TRUE(objects[2].keepAsObject);
    EXPECT_EQ(package.nested, std::vector<std::u16string>{u"ppt/embeddings/Microsoft_Excel_Worksheet1.xlsx"})
        << "the workbook written twice in alternate content is one nested package";
    ASSERT_EQ(nested.size(), 1u);

    RecordedImage& preview = package.recorded(plain.preview.pictureIndex);
    // Unlike the slide pictures checked above, a preview picture may only be treated without loss.
    EXPECT_TRUE(preview.losslessOnly);
    // The preview is placed where its frame stands on the slide, not where the VML shape is.
    EXPECT_EQ(preview.placements[0].second, QVRectangle(1, 0.5, 3, 1.5));
}

// Slide 1 has the progId Package and no showAsIcon. Slide 2 has a valid object but no relationship
// to a drawing, so it adds no record.
TEST_F(PPTXObjectTest, IconByPackageProgIdAndSlidesWithoutDrawing) {
    zip.put(kVml, vmlXml(vmlShape("_x0000_s1026", "rId2")));
    addPart(kSlide1, slide(oleFrame("4", "rId10", "_x0000_s1026", "progId=\"Package\"")), objectRels());
    addPart(kSlide2, slide(oleFrame("4", "rId10", "_x0000_s1026")),
            slideRels(relXml("rId10", "oleObject", "../embeddings/oleObject1.bin")));
    collect(kSlide1);
    collect(kSlide2);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_TRUE(objects[0].shownAsIcon);
    EXPECT_EQ(objects[0].preview.pictureType, IOptimizableImage::kEMF);
    EXPECT_EQ(package.recorded(objects[0].preview.pictureIndex).kind, IOptimizableImage::kEMF);
}

// Reads the part back from the package.
std::string partText(MemoryPackage& zip, const std::u16string& name) { return zip.get(name); }

// Every source rectangle starts with values of its own, so a crop written to the wrong element
// would show up in the checks.
TEST_F(PPTXSlideTest, CropIsWrittenToTheElementTheUseCameFrom) {
    addPart(kSlide1,
            slide(filledShape("rId2", xfrm("a", 0, 0, 1, 1), "<a:srcRect l=\"5000\" t=\"5000\"/>") +
                      pic("rId2", xfrm("a", 0, 0, 1, 1), "<a:srcRect l=\"1000\" t=\"2000\" r=\"3000\"/>") +
                      pic("rId2", xfrm("a", 0, 0, 1, 1), "<a:srcRect l=\"7000\"/>"),
                  pictureBackground("rId2", "<a:srcRect b=\"9000\"/>")),
            slideRels());
    collect(kSlide1);
    ASSERT_EQ(uses.size(), 4u);
    // Finds a use by its locator and returns a copy. A missing one fails the test but lets it run
    // on with an empty use.
    auto use = [&](const std::u16string& locator) {
        for (const auto& u : uses)
            if (u.locator == locator) return u;
        ADD_FAILURE() << narrow(locator);
        return PictureUse();
    };
    // Writing does not place anything, so the slide size can be 0.
    PPTXSlide writer(kSlide1, &settings, &map, &progress, 0, 0);
    const int extractedBefore = zip.extractCount;
    // One crop for each kind of locator; the one for the fill is empty, so its source rectangle
    // has to go.
    writer.writeCrops(zip, {{use(u"pic:0:2"), QVRectangle(0.1, 0, 0, 0.25)},
                            {use(u"fill:1:2"), QVRectangle()},
                            {use(u"bkg:0:1"), QVRectangle(0, 0, 0.5, 0)}});
    // All crops of the part go in with one read and one write of it.
    EXPECT_EQ(zip.extractCount - extractedBefore, 1);
    EXPECT_EQ(zip.replaceCount[kSlide1], 1);
    std::string xml = partText(zip, kSlide1);

    // Four source rectangles went in, and only the one of the fill was removed.
    EXPECT_EQ(countOf(xml, "srcRect"), 3) << xml;
    // The background (first in the file) got r and lost b.
    EXPECT_EQ(attributeOf(xml, "srcRect", "r", 0), "50000");
    EXPECT_EQ(attributeOf(xml, "srcRect", "b", 0), "(absent)");
    // The first p:pic: l 10 %, b 25 %, t and r gone; the second picture unchanged.
    EXPECT_EQ(attributeOf(xml, "srcRect", "l", 1), "10000");
    // The crop of 0.25 at the bottom, where the file had no such attribute before.
    EXPECT_EQ(attributeOf(xml, "srcRect", "b", 1), "25000");
    // The old 2000 had to go, because a new side of 0 is not written as a value.
    EXPECT_EQ(attributeOf(xml, "srcRect", "t", 1), "(absent)");
    EXPECT_EQ(attributeOf(xml, "srcRect", "r", 1), "(absent)");
    // No crop was passed for pic:1:2, so its value must survive the rewrite of the part.
    EXPECT_EQ(attributeOf(xml, "srcRect", "l", 2), "7000");
    EXPECT_EQ(xml.find("l=\"5000\""), std::string::npos) << "the shape's fill lost its crop";
}

TEST_F(PPTXSlideTest, CropForAPictureShownWholeGetsASourceRectangle) {
    addPart(kSlide1, slide(pic("rId2", xfrm("a", 0, 0, 1, 1))), slideRels());
    collect(kSlide1);
    PPTXSlide writer(kSlide1, &settings, &map, &progress, 0, 0);
    // An empty crop on a picture that has no source rectangle is already the wanted state.
    writer.writeCrops(zip, {{uses[0], QVRectangle()}});
    EXPECT_EQ(zip.replaceCount[kSlide1], 0) << "nothing changed, nothing stored";
    PictureUse stale = uses[0];
    // Claims three pictures where the slide has one, as if the part had changed since it was read.
    stale.locator = u"pic:0:3";
    writer.writeCrops(zip, {{stale, QVRectangle(0.2, 0, 0, 0)}});
    EXPECT_EQ(zip.replaceCount[kSlide1], 0) << "a part whose pictures were counted differently is left alone";
    writer.writeCrops(zip, {{uses[0], QVRectangle(0.2, 0, 0, 0)}});
    std::string xml = partText(zip, kSlide1);
    EXPECT_EQ(attributeOf(xml, "srcRect", "l"), "20000");
    // The new element must stand between the blip and the stretch, the order the DrawingML schema
    // asks for.
    EXPECT_LT(xml.find("blip"), xml.find("srcRect"));
    EXPECT_LT(xml.find("srcRect"), xml.find("stretch"));
}

TEST_F(PPTXObjectTest, FrameIsReplacedByAPictureAndTheShapeGoes) {
    // The two shapes use different preview relationships, so removing the second leaves rId2
    // without a user while rId1 is still needed.
    zip.put(kVml, vmlXml(vmlShape("_x0000_s1026", "rId1") + vmlShape("_x0000_s1027", "rId2")));
    // Both frames refer to rId10, so the relationship id alone cannot tell them apart; the
    // position in the record must decide.
    addPart(kSlide1, slide(oleFrame("4", "rId10", "_x0000_s1026") + oleFrame("5", "rId10", "_x0000_s1027")),
            objectRels());
    collect(kSlide1);
    ASSERT_EQ(objects.size(), 2u);
    PPTXSlide writer(kSlide1, &settings, &map, &progress, 0, 0);
    writer.replaceFrameWithPicture(zip, objects[1], QVRectangle(0.1, 0, 0, 0));
    std::string xml = partText(zip, kSlide1);
    EXPECT_EQ(countOf(xml, "<p:graphicFrame>"), 1);
    // The remaining frame with id 4 comes first, so the picture with id 5 has to follow it.
    EXPECT_LT(xml.find("<p:graphicFrame>"), xml.find("<p:pic><p:nvPicPr><p:cNvPr id=\"5\""))
        << "the picture takes the frame's place";
    EXPECT_EQ(attributeOf(xml, "srcRect", "l"), "10000");
    std::string vml = partText(zip, kVml);
    EXPECT_EQ(countOf(vml, "<v:shape "), 1);
    EXPECT_NE(vml.find("_x0000_s1026"), std::string::npos);
    std::string vmlRels = partText(zip, u"ppt/drawings/_rels/vmlDrawing1.vml.rels");
    // No shape shows rId2 any more, so its relationship is gone from the drawing.
    EXPECT_EQ(vmlRels.find("rId2"), std::string::npos);
    EXPECT_NE(vmlRels.find("rId1"), std::string::npos);
}

TEST(LayoutPartTest, TransformOfANode) {
    MemoryPackage zip;
    // The first shape has an offset that is not a number, the second lacks its extent, and the
    // group has a transform of its own ahead of the one in its child shape.
    zip.put(kLayout, part("sldLayout",
                          "<p:sp><p:spPr><a:xfrm><a:off x=\"914400\" y=\"x\"/><a:ext cx=\"1\" cy=\"1\"/></a:xfrm>"
                          "</p:spPr></p:sp><p:sp><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/></a:xfrm></p:spPr></p:sp>"
                          "<p:grpSp><p:grpSpPr><a:xfrm><a:off x=\"914400\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/>"
                          "</a:xfrm></p:grpSpPr><p:sp><p:spPr>" + xfrm("a", 5, 5, 1, 1) + "</p:spPr></p:sp></p:grpSp>"));
    LayoutPart layout(kLayout, zip);
    // The key matches no placeholder; the call is made only so that document() can be used below.
    layout.placeholderRect({u"x", u"y"}); // loads
    auto elements = xml::elementsNS(layout.document(), u"http://schemas.openxmlformats.org/presentationml/2006/main",
                                    u"spPr");
    auto groups = xml::elementsNS(layout.document(), u"http://schemas.openxmlformats.org/presentationml/2006/main",
                                  u"grpSp");
    EXPECT_TRUE(LayoutPart::xfrmRect(elements[0]).isZero()) << "a value that is not a number";
    EXPECT_TRUE(LayoutPart::xfrmRect(elements[1]).isZero()) << "no extent";
    // The group starts at 1, 0 and is one inch wide and high. Taking the child's transform instead
    // would give a rectangle starting at 5, 5.
    EXPECT_EQ(LayoutPart::xfrmRect(groups[0]), QVRectangle(1, 0, 2, 1)) << "the first transform counts";
}

} // namespace
