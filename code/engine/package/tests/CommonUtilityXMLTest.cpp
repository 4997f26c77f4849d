/*
 * Checks how a part handler reads one slide's XML, changes it and writes it back. The fixture puts
 * slide text into a recording zip, binds a minimal handler to that zip and parses the part; tests
 * then query DOM elements or edit attributes. Storing sends the document back through the same
 * zip, whose log shows the calls made. A handler needs its zip bound before it can load. The
 * rounding checks use static helpers and free functions, so they run without a slide.
 */
#include "engine/package/CommonUtilityXML.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "PackageFixtures.h"
#include "RecordingZip.h"
#include "engine/ooxml/OOXMLNames.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"

using namespace xercesc;
using namespace fixtures;

namespace {

const std::u16string kSlide = u"ppt/slides/slide1.xml";
const std::u16string kA = drawingml::kMainNs;
const std::u16string kP = ooxml::kPresentationMLNs;

// The two collecting overrides do nothing, which makes the class concrete while leaving the
// inherited XML helpers under test. The handler keeps a pointer to the zip given to attach, so
// that zip has to outlive it.
class Handler : public CommonUtilityXML {
public:
    explicit Handler(std::u16string name) : CommonUtilityXML(std::move(name), nullptr, nullptr) {}
    void collect(IOptimizableStream&, ZipCompression&, std::vector<PictureUse>&, std::vector<std::shared_ptr<NestedInfo>>&,
                 std::vector<EmbeddedObjectRecord>&, std::vector<EmbeddedObjectRecord>&,
                 ICreateOptimizableImage&) override {}
    void collectNestedPackages(std::vector<std::shared_ptr<NestedInfo>>&) override {}
    void attach(ZipCompression& zip) { bindZip(&zip); }
    std::vector<DOMElement*> all(const std::u16string& ns, const std::u16string& name) const {
        return xml::elementsNS(document(), ns, name);
    }
};

// Compares with a tolerance because crop fractions and group scaling are computed in floating
// point. The label tells which table row failed.
void expectRect(const QVRectangle& actual, const QVRectangle& expected, const std::string& label = "") {
    EXPECT_NEAR(actual.left, expected.left, 1e-9) << label;
    EXPECT_NEAR(actual.top, expected.top, 1e-9) << label;
    EXPECT_NEAR(actual.right, expected.right, 1e-9) << label;
    EXPECT_NEAR(actual.bottom, expected.bottom, 1e-9) << label;
}

class CommonUtilityXMLTest : public ::testing::Test {
protected:
    // Loads a slide with the tree and returns its handler.
    Handler& load(const std::string& tree) {
        // A second load in one test overwrites the slide and destroys the previous handler, so
        // references and elements taken from the earlier one must not be used afterwards.
        zip.put(kSlide, slide(tree));
        handler = std::make_unique<Handler>(kSlide);
        handler->attach(zip);
        handler->loadPart();
        return *handler;
    }
    DOMElement* first(const std::u16string& ns, const std::u16string& name) {
        auto found = handler->all(ns, name);
        return found.empty() ? nullptr : found.front();
    }

    // Declared before the handler, so it is destroyed after the handler that points to it.
    RecordingZip zip;
    std::unique_ptr<Handler> handler;
};

// The id is returned for a single blip carrying r:embed. No blip, a blip without the attribute,
// and two blips in one picture each give an empty id, so an ambiguous picture is not tied to
// either part.
TEST_F(CommonUtilityXMLTest, BlipRelationshipIdNeedsExactlyOneBlip) {
    auto& h = load(pic("rId7") + pic("rId1", "<a:extLst><a:ext uri=\"x\"><a:blip r:embed=\"rId9\"/></a:ext></a:extLst>") +
                   "<p:pic><p:blipFill/></p:pic>" + "<p:pic><p:blipFill><a:blip/></p:blipFill></p:pic>");
    auto pics = h.all(kP, u"pic");
    ASSERT_EQ(pics.size(), 4u);
    EXPECT_EQ(h.blipRelationshipId(pics[0]), u"rId7");
    EXPECT_EQ(h.blipRelationshipId(pics[1]), u"");  // a second blip in an extension list
    EXPECT_EQ(h.blipRelationshipId(pics[2]), u"");
    EXPECT_EQ(h.blipRelationshipId(pics[3]), u"");
}

TEST_F(CommonUtilityXMLTest, SrcRectSidesAndColourChange) {
    auto& h = load(pic("rId1", "", "<a:srcRect l=\"10000\" r=\"-5000\"/>") + pic("rId1", "", "<a:srcRect/>") +
                   pic("rId1", "", "<a:srcRect l=\"1000\"/><a:srcRect l=\"2000\"/>") +
                   pic("rId1", "<a:clrChange/>", "<a:srcRect l=\"1\" t=\"25000\" r=\"50000\" b=\"100000\"/>"));
    auto pics = h.all(kP, u"pic");
    // Sides are stored in units of 1/100000 and read as fractions: 10000 becomes 0.1, and -5000
    // becomes -0.05. Negative sides keep their sign, and missing ones read as 0.
    expectRect(h.readSrcRect(pics[0]), {0.1, 0, -0.05, 0});
    expectRect(h.readSrcRect(pics[1]), {0, 0, 0, 0});
    expectRect(h.readSrcRect(pics[2]), {0, 0, 0, 0});  // two: neither counts
    expectRect(h.readSrcRect(pics[3]), {0.00001, 0.25, 0.5, 1});
    EXPECT_FALSE(h.hasColourChange(pics[0]));
    EXPECT_TRUE(h.hasColourChange(pics[3]));
    EXPECT_TRUE(h.hasDescendant(pics[0], kA, u"srcRect"));
    EXPECT_FALSE(h.hasDescendant(pics[0], kA, u"clrChange"));
}

TEST_F(CommonUtilityXMLTest, DisplayRectangleThroughGroups) {
    const std::string picture = pic("rId1", "", "", xfrm("a", 1, 0.5, 2, 1));
    struct Case {
        std::string label;
        std::string tree;
        QVRectangle expected;
    };
    // A group maps a child coordinate as (x - child offset) * group extent / child extent + group
    // offset. For "group halves" the left side is 1 * 1 / 2 = 0.5; for the offset case it is 1 - 1
    // + 3 = 3. A child extent of 0 cannot be divided by, so the scale stays 1 and the left side is
    // 1 + 1 = 2.
    const Case cases[] = {
        {"plain", picture, {1, 0.5, 3, 1.5}},
        {"group halves", group(0, 0, 1, 1, 0, 0, 2, 2, picture), {0.5, 0.25, 1.5, 0.75}},
        {"child offset and group offset", group(3, 2, 2, 2, 1, 0.5, 2, 2, picture), {3, 2, 5, 3}},
        // Inner group first (halves), then the outer one (doubles and moves by one inch).
        {"nested", group(1, 1, 2, 2, 0, 0, 1, 1, group(0, 0, 1, 1, 0, 0, 2, 2, picture)), {2, 1.5, 4, 2.5}},
        {"degenerate group keeps the scale", group(1, 1, 2, 2, 0, 0, 0, 0, picture), {2, 1.5, 4, 2.5}},
        {"graphic frame",
         "<p:graphicFrame><p:nvGraphicFramePr/>" + xfrm("p", 2, 1, 4, 3) + "<a:graphic/></p:graphicFrame>",
         {2, 1, 6, 4}},
        {"no offset", "<p:pic><p:spPr><a:xfrm><a:ext cx=\"5\" cy=\"5\"/></a:xfrm></p:spPr></p:pic>", {0, 0, 0, 0}},
        {"no transform", pic("rId1"), {0, 0, 0, 0}},
        {"two transforms", "<p:pic>" + xfrm("a", 1, 1, 1, 1) + xfrm("a", 2, 2, 2, 2) + "</p:pic>", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        auto& h = load(c.tree);
        DOMElement* element = first(kP, u"pic");
        // The graphic frame row has no p:pic, so the lookup falls back to the frame, whose
        // transform is in the p namespace instead of a.
        if (!element) element = first(kP, u"graphicFrame");
        ASSERT_NE(element, nullptr) << c.label;
        expectRect(h.displayRectangle(element), c.expected, c.label);
        // Two transforms give a zero rectangle and still count as having an offset, so a zero
        // rectangle alone does not prove that the offset is missing.
        EXPECT_EQ(h.hasOffset(element), !c.expected.isZero() || c.label == "two transforms") << c.label;
    }
}

TEST(CommonUtilityXMLRounding, EmptyCropAndRounding) {
    // A crop is empty when its sides round to 0 in 1/100000 units. 0.000004 is 0.4 of a unit and
    // vanishes; 0.000005 is half a unit and counts, with either sign.
    EXPECT_TRUE(CommonUtilityXML::isEmptyCrop({0.000004, 0, 0, 0}));
    EXPECT_FALSE(CommonUtilityXML::isEmptyCrop({0.000005, 0, 0, 0}));
    EXPECT_TRUE(CommonUtilityXML::isEmptyCrop({0, -0.000004, 0, 0}));
    EXPECT_FALSE(CommonUtilityXML::isEmptyCrop({0, 0, 0, -0.000005}));
    EXPECT_TRUE(CommonUtilityXML::isEmptyCrop({}));

    // Halves go away from zero, so -2.5 gives -3. Values beyond 32 bits stop at the nearest limit
    // and NaN gives 0; a plain cast of either would be undefined behaviour.
    const std::pair<double, std::int32_t> cases[] = {
        {0.5, 1}, {-0.5, -1}, {2.4999, 2}, {-2.5, -3}, {10000.0, 10000}, {-4999.6, -5000},
        {1e300, std::numeric_limits<std::int32_t>::max()}, {-1e300, std::numeric_limits<std::int32_t>::min()},
        {std::nan(""), 0},
    };
    for (auto [value, expected] : cases) EXPECT_EQ(CommonUtilityXML::roundHalfAwayFromZero(value), expected) << value;

    EXPECT_EQ(intToText(0), u"0");
    EXPECT_EQ(intToText(-25000), u"-25000");
    // The smallest value has no positive counterpart in 32 bits, so a conversion that negates
    // first would overflow here.
    EXPECT_EQ(intToText(std::numeric_limits<std::int32_t>::min()), u"-2147483648");
    EXPECT_EQ(CommonUtilityXML::locatorText(2, 5, 0), u"pic:2:5");
}

TEST_F(CommonUtilityXMLTest, SetIntAttributeWritesOnlyNonZeroSides) {
    auto& h = load(pic("rId1", "", "<a:srcRect t=\"300\" r=\"400\" b=\"500\"/>"));
    DOMNamedNodeMap* attributes = first(kA, u"srcRect")->getAttributes();
    const std::pair<const char16_t*, std::int32_t> sides[] = {{u"l", 10000}, {u"t", 0}, {u"r", -2500}, {u"b", 25000}};
    // The last argument tells whether the attribute exists at that moment. Here l is added, t is
    // removed because its new value is 0, and r and b are overwritten, which leaves three
    // attributes.
    for (auto [name, value] : sides) h.setIntAttribute(attributes, name, value, attributeExists(attributes, name, u""));
    h.setIntAttribute(attributes, u"x", 0, false);  // absent and 0: nothing

    EXPECT_EQ(getAttributeText(attributes, u"l", u""), u"10000");
    EXPECT_FALSE(attributeExists(attributes, u"t", u""));
    EXPECT_EQ(getAttributeText(attributes, u"r", u""), u"-2500");
    EXPECT_EQ(getAttributeText(attributes, u"b", u""), u"25000");
    EXPECT_EQ(attributes->getLength(), 3u);

    zip.log.clear();
    h.storePart();
    EXPECT_EQ(zip.log, (std::vector<std::string>{"replace ppt/slides/slide1.xml", "endChange"}));
    const std::string& written = zip.get(kSlide);
    EXPECT_NE(written.find("l=\"10000\""), std::string::npos);
    // This searches the whole slide, so it also depends on no other attribute name in the fixture
    // ending in t.
    EXPECT_EQ(written.find("t=\""), std::string::npos);

    // The stored part reads back with the same crop.
    h.loadPart();
    // The removed t reads as 0, and r comes back as -2500 / 100000 = -0.025.
    expectRect(h.readSrcRect(first(kP, u"pic")), {0.1, 0, -0.025, 0.25});
}

TEST_F(CommonUtilityXMLTest, RelationshipTargetsAndNestedPackages) {
    load(pic("rId1"));
    // The relationships part is added after the slide was loaded, so the targets have to be read
    // when they are asked for.
    zip.put(u"ppt/slides/_rels/slide1.xml.rels",
            rels(rel("rId1", "image", "../media/image1.png") + rel("rId2", "image", "http://x.test/a.png", "External")));
    // The target is resolved against the slide's folder: "../media" from ppt/slides becomes
    // ppt/media. External and unknown ids both give an empty name.
    EXPECT_EQ(handler->relationshipTarget(u"rId1"), u"ppt/media/image1.png");
    EXPECT_EQ(handler->relationshipTarget(u"rId2"), u"");
    EXPECT_EQ(handler->relationshipTarget(u"rId3"), u"");

    NestedInfo info;
    info.partName = u"ppt/embeddings/Document1.docx";
    info.outputFile = std::make_shared<TempFile>();
    trmtest::writeFile(std::filesystem::path(info.outputFile->getPath()), "optimised");
    zip.put(info.partName, "original");
    zip.log.clear();
    // The entry keeps its name and takes the content of the output file, which is where a nested
    // package's save leaves its result.
    CommonUtilityXML::storeNestedPackage(zip, info);
    EXPECT_EQ(zip.get(info.partName), "optimised");
    EXPECT_EQ(zip.log, (std::vector<std::string>{"replace ppt/embeddings/Document1.docx", "endChange"}));
}

TEST_F(CommonUtilityXMLTest, LoadFailuresPassToTheCaller) {
    Handler unbound(kSlide);
    EXPECT_THROW(unbound.loadPart(), Exception);

    Handler missing(u"ppt/slides/slide9.xml");
    missing.attach(zip);
    EXPECT_THROW(missing.loadPart(), EntryInZipNotFoundException);

    zip.put(u"ppt/slides/broken.xml", "<p:sld><unclosed></p:sld>");
    Handler broken(u"ppt/slides/broken.xml");
    broken.attach(zip);
    EXPECT_THROW(broken.loadPart(), qvXMLGeneralException);
    // After the failed parse, storing fails as well and does not write a partial document over the
    // entry.
    EXPECT_THROW(broken.storePart(), qvDOMException);
}

} // namespace
