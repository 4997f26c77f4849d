/*
 * Feeds hand-written document, header and footer parts to their handlers and checks the records
 * they produce. The parts live in the fixture's zip, and a stub builder stands in for the workbook
 * driver, so nested packages are logged instead of optimised. The cases mix usable elements with
 * ones that must be skipped, which shows that locators count both. Picture indices and placement
 * indices show where a picture is shared.
 */
#include <gtest/gtest.h>

#include "DocumentFixtures.h"
#include "OfficeTestSupport.h"
#include "engine/docx/DOCXDocument.h"
#include "engine/docx/DOCXFooter.h"
#include "engine/docx/DOCXHeader.h"

namespace {

// The tolerance absorbs fixed-point rounding: 6554/65536 is about 0.100006, not exactly 0.1.
void expectNear(const QVRectangle& actual, const QVRectangle& expected) {
    EXPECT_NEAR(actual.left, expected.left, 1e-4);
    EXPECT_NEAR(actual.top, expected.top, 1e-4);
    EXPECT_NEAR(actual.right, expected.right, 1e-4);
    EXPECT_NEAR(actual.bottom, expected.bottom, 1e-4);
}

class DOCXHandlersTest : public PartHandlerTest {
protected:
    // The package paths need not exist, since the handlers read their parts from the fixture's
    // zip.
    DOCXHandlersTest() : PartHandlerTest(u"/nonexistent/in.docx", u"/nonexistent/out.docx", "doc") {}

    void SetUp() override {
        map = {{package_kind::kDocument, &settings}, {package_kind::kWorkbook, &settings}};
        // The builder captures this fixture, and the registry outlives it.
        registerPackageBuilder(package_kind::kWorkbook,
                               [this](const std::u16string& source, const std::u16string& output, std::int32_t,
                                      const SettingsMap& m, qvng::IProgress& p, bool) {
                                   return std::unique_ptr<OptimizableStream>(new TestPackage(
                                       source, output, *m.at(package_kind::kWorkbook), p, true, true, "nested", log));
                               });
        zip.put(u"word/media/image1.png", kPngBytes);
        // One extra byte makes the content differ from image1.
        zip.put(u"word/media/image2.png", kPngBytes + "2");
        zip.put(u"word/media/image3.emf", kEmfBytes);
        zip.put(u"word/embeddings/oleObject1.bin", "ole");
        zip.put(u"word/embeddings/Sheet1.xlsx", "workbook");
    }
    // Replaces the builder with an empty one, so that no later test calls into a destroyed
    // fixture.
    void TearDown() override { registerPackageBuilder(package_kind::kWorkbook, {}); }

    SettingsMap map;
    // A document's second object list holds the objects of w:pict.
    std::vector<EmbeddedObjectRecord>& pictObjects = secondObjects;
};

// Chosen for the edge cases: rId1 and rId2 name the same part, rId4 points to a part that isn't in
// the zip, and rId6 and rId7 differ in whether the target is an Office package. rId99, used below,
// is deliberately not defined.
const std::string kRels = wd::rel("rId1", "image", "media/image1.png") + wd::rel("rId2", "image", "media/image1.png") +
                          wd::rel("rId3", "image", "media/image2.png") + wd::rel("rId4", "image", "media/gone.png") +
                          wd::rel("rId5", "image", "media/image3.emf") +
                          wd::rel("rId6", "oleObject", "embeddings/oleObject1.bin") +
                          wd::rel("rId7", "package", "embeddings/Sheet1.xlsx");

// 72 points are one inch, so shapes with this style display at 1 by 1.
const std::string kInch = "width:72pt;height:72pt";

TEST_F(DOCXHandlersTest, DocumentPicturesObjectsAndNestedPackages) {
    const std::string body =
        wd::drawing("rId1", 2, 1, "<a:srcRect l=\"10000\"/>") + wd::drawing("rId2", 1, 1) +
        wd::drawing("rId1", 0, 0) + wd::drawing("rId4", 1, 1) +
        // w:pict pictures: VML crops in 16.16, percent and plain fractions; a crop that leaves nothing
        // visible is no crop; two imagedata are ambiguous.
        wd::pict("width:72pt;height:36pt", wd::imagedata("rId3", " cropleft=\"6554f\" croptop=\"10%\" cropright=\"0.25\"")) +
        wd::pict(kInch, wd::imagedata("rId3", " cropleft=\"60%\" cropright=\"0.5\"")) +
        wd::pict(kInch, wd::imagedata("rId3") + wd::imagedata("rId3")) +
        wd::pictObject("rId6", "rId5", kInch, "square") + wd::pictObject("rId6", "rId1", kInch, "none") +
        wd::object("rId6", "rId1", kInch, " DrawAspect=\"Icon\" ProgID=\"Excel.Sheet.8\"") +
        wd::object("rId7", "rId5", "width:144pt;height:72pt", " ProgID=\"Excel.Sheet.12\"", true) +
        wd::object("rId99", "rId5", kInch);
    zip.put(u"word/document.xml", wd::document(body));
    zip.put(u"word/_rels/document.xml.rels", wd::rels(kRels));
    DOCXDocument document(u"word/document.xml", &settings, &map, &progress);
    document.collect(package, zip, uses, nested, objects, pictObjects, factory);

    // Two drawings and two w:pict pictures survive. The third drawing has no size, the fourth has
    // no media part, the third w:pict has two imagedata, and the last two hold objects.
    ASSERT_EQ(uses.size(), 4u);
    EXPECT_EQ(uses[0].locator, u"pic:0:4");
    EXPECT_EQ(uses[1].locator, u"pic:1:4");
    // Different relationship ids but the same media part, so both uses share one picture and the
    // second becomes placement 1.
    EXPECT_EQ(uses[1].pictureIndex, uses[0].pictureIndex);
    EXPECT_EQ(uses[1].placementIndex, 1);
    expectNear(placement(uses[0]).crop, {0.1, 0, 0, 0});
    expectNear(placement(uses[0]).display, {0, 0, 2, 1});
    EXPECT_EQ(uses[2].locator, u"vpic:0:5");
    EXPECT_EQ(uses[2].mediaPartName, u"word/media/image2.png");
    EXPECT_EQ(uses[2].relationshipId, u"rId3");
    EXPECT_EQ(uses[2].owningPartName, u"word/document.xml");
    // The three notations give 6554/65536 for the left, 10% as 0.1 for the top and 0.25 for the
    // right.
    expectNear(placement(uses[2]).crop, {6554.0 / 65536, 0.1, 0.25, 0});
    expectNear(placement(uses[2]).display, {0, 0, 1, 0.5});
    EXPECT_EQ(uses[3].locator, u"vpic:1:5");
    EXPECT_EQ(uses[3].pictureIndex, uses[2].pictureIndex);
    // 60% from the left and 0.5 from the right add up to 1.1 of the width, so the crop falls back
    // to zero while the use itself is kept.
    expectNear(placement(uses[3]).crop, {0, 0, 0, 0});

    // w:object records: an icon, and an embedded workbook kept as an object and optimised as a package.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_TRUE(objects[0].shownAsIcon);
    EXPECT_FALSE(objects[0].keepAsObject);
    EXPECT_EQ(objects[0].objectTarget, u"word/embeddings/oleObject1.bin");
    EXPECT_EQ(objects[0].objectRelationshipId, u"rId6");
    EXPECT_EQ(objects[0].preview.locator, u"embo:0:3");
    // The drawings' picture is not shared with a preview.
    EXPECT_NE(objects[0].preview.pictureIndex, uses[0].pictureIndex);
    // Kept because its target ends in .xlsx.
    EXPECT_TRUE(objects[1].keepAsObject);
    EXPECT_FALSE(objects[1].shownAsIcon);
    EXPECT_EQ(objects[1].preview.mediaPartName, u"word/media/image3.emf");
    expectNear(placement(objects[1].preview).display, {0, 0, 2, 1});

    // w:pict objects: previews shared with the w:object records; wrapping keeps an object.
    ASSERT_EQ(pictObjects.size(), 2u);
    // Fourth of five w:pict elements, counted from zero; the three before it are pictures.
    EXPECT_EQ(pictObjects[0].preview.locator, u"embp:3:5");
    // The target is a .bin file, so it is the square wrapping that sets the flag here; the next
    // object has wrapping none and stays false.
    EXPECT_TRUE(pictObjects[0].keepAsObject);
    EXPECT_EQ(pictObjects[0].preview.pictureIndex, objects[1].preview.pictureIndex);
    EXPECT_FALSE(pictObjects[1].keepAsObject);
    EXPECT_EQ(pictObjects[1].preview.pictureIndex, objects[0].preview.pictureIndex);
    EXPECT_EQ(pictObjects[1].preview.placementIndex, 1);

    // Four pictures in total: image1 and image2 for the picture uses, then image1 again and image3
    // for the previews.
    EXPECT_EQ(factory.made.size(), 4u);
    // Of the five OLE objects, only the one with rId7 has an Office package as its target.
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0]->partName, u"word/embeddings/Sheet1.xlsx");
    EXPECT_EQ(trmtest::readFile(std::filesystem::path(nested[0]->sourceFile->getPath())), "workbook");
    EXPECT_EQ(package.nestedPackageCount(), 1);
    // The nested package was already loaded during collect.
    EXPECT_EQ(log, (std::vector<std::string>{"load nested"}));
}

// The header holds one element of each sort, including an embedded workbook and a w:pict object
// that the main document handler would have recorded.
TEST_F(DOCXHandlersTest, HeadersAndFootersGivePicturesOnly) {
    const std::string body = wd::drawing("rId1", 1, 1) + wd::pict(kInch, wd::imagedata("rId3")) +
                             wd::object("rId7", "rId5", kInch) + wd::pictObject("rId6", "rId5", kInch, "");
    zip.put(u"word/header1.xml", wd::header(body));
    zip.put(u"word/_rels/header1.xml.rels", wd::rels(kRels));
    zip.put(u"word/footer1.xml", wd::header(wd::drawing("rId1", 3, 3), "ftr"));
    zip.put(u"word/_rels/footer1.xml.rels", wd::rels(kRels));
    DOCXHeader header(u"word/header1.xml", &settings, &progress);
    header.collect(package, zip, uses, nested, objects, pictObjects, factory);
    DOCXFooter footer(u"word/footer1.xml", &settings, &progress);
    footer.collect(package, zip, uses, nested, objects, pictObjects, factory);

    ASSERT_EQ(uses.size(), 3u);
    EXPECT_EQ(uses[0].owningPartName, u"word/header1.xml");
    // The total of two includes the w:pict that holds an object, although it gives no use.
    EXPECT_EQ(uses[1].locator, u"vpic:0:2");
    EXPECT_EQ(uses[2].owningPartName, u"word/footer1.xml");
    // Header and footer were given the same use list, so the footer's image1 joins the header's
    // picture, with its own 3 by 3 inch placement.
    EXPECT_EQ(uses[2].pictureIndex, uses[0].pictureIndex);
    expectNear(placement(uses[2]).display, {0, 0, 3, 3});
    EXPECT_TRUE(objects.empty());
    EXPECT_TRUE(pictObjects.empty());
    EXPECT_TRUE(nested.empty());
}

} // namespace
