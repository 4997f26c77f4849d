/*
 * Feeds hand-written drawing parts to XLSXDrawing and checks the picture uses, placements and
 * pictures it registers. The fixture puts the drawing and its relationships into a fake package
 * and collects into lists that live as long as the test, so a second call adds to the first. That
 * accumulation is what lets pictures be shared between drawings.
 */
#include "engine/xlsx/XLSXDrawing.h"

#include <gtest/gtest.h>

#include "OfficeTestSupport.h"
#include "WorkbookFixtures.h"

namespace {

class XLSXDrawingTest : public PartHandlerTest {
protected:
    XLSXDrawingTest() : PartHandlerTest(u"/nonexistent/in.xlsx", u"/nonexistent/out.xlsx", "wb") {}

    // The relationships part is named after the last path segment: xl/drawings/drawing2.xml gets
    // xl/drawings/_rels/drawing2.xml.rels. A new XLSXDrawing is made per call, while uses and
    // factory carry over.
    void collect(const std::string& anchors, const std::string& relsBody,
                 const std::u16string& name = u"xl/drawings/drawing1.xml") {
        zip.put(name, wb::drawing(anchors));
        zip.put(u"xl/drawings/_rels/" + name.substr(name.rfind(u'/') + 1) + u".rels", wb::rels(relsBody));
        XLSXDrawing drawing(name, &settings, &progress);
        drawing.collect(package, zip, uses, nested, objects, secondObjects, factory);
    }
};

TEST_F(XLSXDrawingTest, PicturesAndFilledShapes) {
    zip.put(u"xl/media/image1.png", kPngBytes);
    zip.put(u"xl/media/image2.emf", kEmfBytes);
    // Five anchors give three uses: the third picture's media part is absent and the fourth has no
    // relationship id, so both are dropped without stopping the rest.
    collect(wb::anchor(wb::pic("rId1", wb::xfrm(0, 0, 2, 1))) +
                wb::anchor(wb::pic("rId2", wb::xfrm(1, 1, 3, 2), "<a:srcRect l=\"25000\" b=\"10000\"/>")) +
                wb::anchor(wb::pic("rId3", wb::xfrm(0, 0, 1, 1))) +  // its media part is missing
                wb::anchor(wb::pic("", wb::xfrm(0, 0, 1, 1))) +
                wb::anchor(wb::filledShape("rId4", wb::xfrm(0, 0, 4, 4))),
            wb::rel("rId1", "image", "../media/image1.png") + wb::rel("rId2", "image", "../media/image1.png") +
                wb::rel("rId3", "image", "../media/gone.png") + wb::rel("rId4", "image", "../media/image2.emf"));

    ASSERT_EQ(uses.size(), 3u);
    // Two elements, one media part through two ids: one picture, two placements.
    ASSERT_EQ(factory.made.size(), 2u);
    EXPECT_EQ(factory.made[0]->kind, 2);
    EXPECT_EQ(factory.made[1]->kind, 8);
    EXPECT_EQ(trmtest::readFile(std::filesystem::path(factory.made[1]->source->getPath())), kEmfBytes);
    EXPECT_EQ(uses[0].pictureIndex, uses[1].pictureIndex);
    EXPECT_EQ(uses[0].placementIndex, 0);
    EXPECT_EQ(uses[1].placementIndex, 1);
    EXPECT_EQ(uses[0].locator, u"pic:0:4");
    EXPECT_EQ(uses[1].locator, u"pic:1:4");
    EXPECT_EQ(uses[1].relationshipId, u"rId2");
    EXPECT_EQ(uses[1].mediaPartName, u"xl/media/image1.png");
    EXPECT_EQ(uses[1].owningPartName, u"xl/drawings/drawing1.xml");
    // The crop is in fractions, from thousandths of a percent: l=25000 gives 0.25 at the left,
    // b=10000 gives 0.1 at the bottom.
    EXPECT_EQ(placement(uses[1]).crop, QVRectangle(0.25, 0, 0, 0.1));
    // The transform holds offset and size, the rectangle holds edges: 1 + 3 = 4 and 1 + 2 = 3.
    EXPECT_EQ(placement(uses[1]).display, QVRectangle(1, 1, 4, 3));

    // The filled shape is numbered among the part's a:blipFill elements (none of the pictures').
    EXPECT_EQ(uses[2].locator, u"pic:0:1");
    EXPECT_EQ(uses[2].mediaPartName, u"xl/media/image2.emf");
    EXPECT_EQ(placement(uses[2]).display, QVRectangle(0, 0, 4, 4));
    EXPECT_TRUE(objects.empty());
    EXPECT_TRUE(nested.empty());
}

TEST_F(XLSXDrawingTest, GroupsScalePicturesAndFilledShapesAlike) {
    zip.put(u"xl/media/image1.png", kPngBytes);
    // The group shows its children at twice their size, moved to (10, 10).
    collect(wb::anchor(wb::group(10, 10, 4, 4, 0, 0, 2, 2,
                                 wb::pic("rId1", wb::xfrm(1, 1, 1, 1)) + wb::filledShape("rId1", wb::xfrm(0, 0, 1, 1)))),
            wb::rel("rId1", "image", "../media/image1.png"));
    ASSERT_EQ(uses.size(), 2u);
    // The scale is 4 / 2 = 2. The picture starts at 10 + 1 * 2 = 12 and is 1 * 2 = 2 wide, ending
    // at 14; the shape starts at 10 + 0 * 2 = 10 and ends at 12.
    EXPECT_EQ(placement(uses[0]).display, QVRectangle(12, 12, 14, 14));
    EXPECT_EQ(placement(uses[1]).display, QVRectangle(10, 10, 12, 12));
}

// A picture used in a second drawing joins the picture the first drawing registered; a recolouring
// is recorded for the save to skip.
TEST_F(XLSXDrawingTest, SecondDrawingSharesPictures) {
    zip.put(u"xl/media/image1.png", kPngBytes);
    collect(wb::anchor(wb::pic("rId1", wb::xfrm(0, 0, 1, 1))), wb::rel("rId1", "image", "../media/image1.png"));
    // The id differs and the target is absolute here, relative in the first drawing; both resolve
    // to the same part, and that decides the sharing.
    collect(wb::anchor(wb::pic("rId9", wb::xfrm(0, 0, 1, 1), "", "<a:clrChange/>")),
            wb::rel("rId9", "image", "/xl/media/image1.png"), u"xl/drawings/drawing2.xml");
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(factory.made.size(), 1u);
    EXPECT_EQ(uses[1].pictureIndex, uses[0].pictureIndex);
    EXPECT_EQ(uses[1].placementIndex, 1);
    EXPECT_FALSE(uses[0].colourChange);
    EXPECT_TRUE(uses[1].colourChange);
    EXPECT_EQ(uses[1].owningPartName, u"xl/drawings/drawing2.xml");
}

} // namespace
