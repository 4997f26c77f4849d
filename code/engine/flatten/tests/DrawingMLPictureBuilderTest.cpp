/*
 * Checks the generated markup by filling a picture in a minimal slide, saving the slide and
 * reading it back with a second parser, so the assertions see what lands in the file rather than
 * the DOM in memory. Each test calls build, which stores the reparsed picture in the fixture, and
 * then looks up elements below it by namespace and local name. One fixed record feeds all tests;
 * they vary only the crop and the namespaces on the root.
 */
#include <gtest/gtest.h>

#include "MemoryPackage.h"
#include "engine/flatten/DrawingMLPictureBuilder.h"
#include "engine/streams/TempFile.h"
#include "engine/xml/XMLPlatform.h"
#include "engine/xml/XMLStrings.h"

namespace {

// Spelled out instead of taken from the engine's constants, so a wrong namespace there makes the
// lookups fail.
const std::u16string kP = u"http://schemas.openxmlformats.org/presentationml/2006/main";
const std::u16string kA = u"http://schemas.openxmlformats.org/drawingml/2006/main";
const std::u16string kR = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Positions and sizes are in EMU, 914400 to the inch: one inch across, half an inch down, two
// inches wide and one high. The values differ within each pair, so swapping x with y or cx with cy
// would fail a test.
EmbeddedObjectRecord frameRecord() {
    EmbeddedObjectRecord r;
    r.frameId = u"4";
    r.frameName = u"Object 3";
    r.aspectLockText = u"1";
    r.objectRelationshipId = u"rId7";
    r.offsetX = u"914400";
    r.offsetY = u"457200";
    r.extentCx = u"1828800";
    r.extentCy = u"914400";
    return r;
}

// Builds the picture in a slide whose root declares the given namespaces, writes the slide to a
// file and parses it again, as the next reader would.
class PictureBuilderTest : public ::testing::Test {
protected:
    XMLParserPtr parser = constructXMLParser();
    XMLParserPtr reparser = constructXMLParser();
    // Points into the document read by reparser and is replaced by each build, so a test that
    // builds twice has to look its elements up again.
    xercesc::DOMElement* built = nullptr;

    xercesc::DOMElement* build(const QVRectangle& crop, const std::string& rootNamespaces =
                                                            " xmlns:r=\"http://schemas.openxmlformats.org/"
                                                            "officeDocument/2006/relationships\"") {
        TempFile source;
        trmtest::writeFile(std::filesystem::path(source.getPath()),
                           "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
                           " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"" +
                               rootNamespaces + "><p:cSld><p:spTree/></p:cSld></p:sld>");
        auto* doc = parseXMLFile(*parser, source.getPath());
        auto* tree = xml::firstElementNS(doc, kP, u"spTree");
        // Left empty and already attached to the shape tree, which is the state
        // buildPresentationPicture expects to fill.
        auto* pic = doc->createElementNS(xml::x(kP), xml::x(u"p:pic"));
        tree->appendChild(pic);
        buildPresentationPicture(doc, pic, frameRecord(), crop);
        TempFile written;
        writeXMLFile(doc, written.getPath());
        auto* again = parseXMLFile(*reparser, written.getPath());
        return built = xml::firstElementNS(again, kP, u"pic");
    }
    // A missing attribute reads as an empty string in the DOM, so the marker is what tells "not
    // written" from "written empty". A missing element gives the marker too.
    std::u16string attr(const std::u16string& ns, const std::u16string& element, const char16_t* name) {
        auto* e = xml::firstElementNS(built, ns, element);
        return e && e->hasAttribute(xml::x(name)) ? xml::str(e->getAttribute(xml::x(name))) : u"(absent)";
    }
};

TEST_F(PictureBuilderTest, PictureTakesTheFramesPlaceSizeAndIds) {
    ASSERT_TRUE(build(QVRectangle()));
    EXPECT_EQ(attr(kP, u"cNvPr", u"id"), u"4");
    EXPECT_EQ(attr(kP, u"cNvPr", u"name"), u"Object 3");
    EXPECT_EQ(attr(kA, u"picLocks", u"noChangeAspect"), u"1");
    EXPECT_EQ(attr(kA, u"off", u"x"), u"914400");
    EXPECT_EQ(attr(kA, u"off", u"y"), u"457200");
    EXPECT_EQ(attr(kA, u"ext", u"cx"), u"1828800");
    EXPECT_EQ(attr(kA, u"ext", u"cy"), u"914400");
    EXPECT_EQ(attr(kP, u"spPr", u"bwMode"), u"auto");
    EXPECT_EQ(attr(kA, u"prstGeom", u"prst"), u"rect");
    EXPECT_NE(xml::firstElementNS(built, kA, u"fillRect"), nullptr);
    EXPECT_NE(xml::firstElementNS(built, kA, u"noFill"), nullptr);
    auto* srcRect = xml::firstElementNS(built, kA, u"srcRect");
    ASSERT_NE(srcRect, nullptr) << "present also without a crop";
    // Without a crop all four sides round to 0, so the element is written but carries no
    // attributes.
    EXPECT_EQ(srcRect->getAttributes()->getLength(), 0u);
}

TEST_F(PictureBuilderTest, CropSidesIncludingSpaceAroundThePicture) {
    // In units of 1/100000 the sides are 25000, 12345.6, 0.4 and -10000. The second rounds up to
    // 12346, the third vanishes, and the negative one keeps its sign.
    build(QVRectangle(0.25, 0.123456, 0.000004, -0.1));
    EXPECT_EQ(attr(kA, u"srcRect", u"l"), u"25000");
    EXPECT_EQ(attr(kA, u"srcRect", u"t"), u"12346");
    EXPECT_EQ(attr(kA, u"srcRect", u"r"), u"(absent)");
    EXPECT_EQ(attr(kA, u"srcRect", u"b"), u"-10000");
}

// The second round leaves the r prefix undeclared on the root, so the saved file is well-formed
// for a namespace-aware parser only if the declaration is added during writing.
TEST_F(PictureBuilderTest, EmbedIsInTheRelationshipsNamespace) {
    for (const std::string& roots : {std::string(" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                                 "relationships\""),
                                     std::string()}) {
        ASSERT_TRUE(build(QVRectangle(), roots));
        auto* blip = xml::firstElementNS(built, kA, u"blip");
        ASSERT_NE(blip, nullptr);
        // Asks by namespace and local name, so the result does not depend on which prefix the file
        // uses.
        EXPECT_EQ(xml::str(blip->getAttributeNS(xml::x(kR), xml::x(u"embed"))), u"rId7") << roots;
    }
}

} // namespace
