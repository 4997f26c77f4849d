/*
 * Exercises XMLPart, PresentationPart and the picture type sniffing on packages built by hand in
 * memory. A typical test stores relationships XML under a part name, runs operations on a part
 * object, and then reads the result through a second part over the same zip, so that it checks
 * what was saved and not the first object's DOM. The zip's counters show how often an entry was
 * extracted or rewritten. External relationships are often checked in the raw XML, because
 * look-ups by id pass over them.
 */
#include "engine/ooxml/XMLPart.h"

#include <gtest/gtest.h>

#include "MemoryPackage.h"
#include "engine/ooxml/OOXMLNames.h"
#include "engine/ooxml/PictureType.h"
#include "engine/ooxml/PresentationPart.h"

namespace {

const std::string kRelsHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const std::string kRelsTail = "</Relationships>";
const std::string kOfficeRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The texts go into the XML unescaped, so they must not contain quotes, "<" or "&". An empty mode
// leaves the TargetMode attribute out altogether, which detachRelationship treats differently from
// an explicit "Internal".
std::string rel(const std::string& id, const std::string& type, const std::string& target, const std::string& mode = "") {
    return "<Relationship Id=\"" + id + "\" Type=\"" + kOfficeRel + type + "\" Target=\"" + target + "\"" +
           (mode.empty() ? "" : " TargetMode=\"" + mode + "\"") + "/>";
}

const std::u16string kSlideRels = u"ppt/slides/_rels/slide1.xml.rels";

// GoogleTest makes a new fixture for each test, so the entries and counters start empty.
class XMLPartTest : public ::testing::Test {
protected:
    void put(const std::u16string& name, const std::string& body) { zip.put(name, kRelsHead + body + kRelsTail); }
    MemoryPackage zip;
};

TEST_F(XMLPartTest, OfficeDocumentTargetPlainAndAbsolute) {
    // The backslash form is first turned into "/ppt/presentation.xml", whose leading "/" means the
    // package root. A new part is needed in each round, because a part keeps the document it has
    // parsed.
    for (const char* target : {"ppt/presentation.xml", "/ppt/presentation.xml", "\\ppt\\presentation.xml"}) {
        put(u"_rels/.rels", rel("rId1", "officeDocument", target));
        XMLPart part(u"_rels/.rels", zip);
        EXPECT_EQ(part.officeDocumentTarget(), u"ppt/presentation.xml") << target;
    }
}

TEST_F(XMLPartTest, TargetsById) {
    // rId2 occurs twice, first external and then internal, to separate the two kinds of look-up.
    // rId4 has the target "NULL" without being external, so the text check in targetForId is
    // tested on its own.
    put(kSlideRels, rel("rId1", "image", "../media/image1.png") + rel("rId2", "image", "http://x.test/a.png", "External") +
                        rel("rId3", "oleObject", "NULL", "External") + rel("rId4", "image", "NULL") +
                        rel("rId5", "image", "..\\media\\image5.emf") + rel("rId2", "image", "../media/second.png"));
    XMLPart part(kSlideRels, zip);
    EXPECT_EQ(part.targetForId(u"rId1"), u"ppt/media/image1.png");
    EXPECT_EQ(part.targetForId(u"rId2"), u"ppt/media/second.png");  // the external one is passed over
    EXPECT_EQ(part.targetForId(u"rId3"), u"");
    EXPECT_EQ(part.targetForId(u"rId4"), u"");
    EXPECT_EQ(part.targetForId(u"rId9"), u"");
    EXPECT_EQ(part.rawTargetForId(u"rId5"), u"../media/image5.emf");
    EXPECT_EQ(part.targetForId(u"rId5"), u"ppt/media/image5.emf");

    std::vector<std::u16string> out{u"keep"};
    part.targetsForIds({u"rId1", u"rId9", u"rId2", u"rId5"}, out);
    // rId9 has no relationship and adds no entry. rId2 gives an empty one, because here its first,
    // external relationship decides. The entry already in the vector stays in front.
    EXPECT_EQ(out, (std::vector<std::u16string>{u"keep", u"ppt/media/image1.png", u"", u"ppt/media/image5.emf"}));
    EXPECT_EQ(zip.extractCount, 1);  // parsed once for all look-ups
}

// The layout target "../slideLayouts/" resolves from word/ to the folder "slideLayouts/", which
// the trailing "/" rules out.
TEST_F(XMLPartTest, TypedTargets) {
    put(u"word/_rels/document.xml.rels", rel("rId1", "header", "header1.xml") + rel("rId2", "footer", "footer1.xml") +
                                             rel("rId3", "header", "header2.xml") +
                                             rel("rId4", "slideLayout", "../slideLayouts/"));
    XMLPart part(u"word/_rels/document.xml.rels", zip);
    std::vector<std::u16string> headers, footers;
    part.headerTargets(headers);
    part.footerTargets(footers);
    EXPECT_EQ(headers, (std::vector<std::u16string>{u"word/header1.xml", u"word/header2.xml"}));
    EXPECT_EQ(footers, (std::vector<std::u16string>{u"word/footer1.xml"}));
    EXPECT_EQ(part.vmlDrawingTarget(), u"");
    EXPECT_EQ(part.slideLayoutTarget(), u"");  // a folder is no layout
    EXPECT_TRUE(part.hasRelationships());

    // A relationships part without relationships is valid: it parses, reports none, and numbering
    // starts at 1.
    put(u"ppt/_rels/empty.xml.rels", "");
    XMLPart empty(u"ppt/_rels/empty.xml.rels", zip);
    EXPECT_FALSE(empty.hasRelationships());
    EXPECT_EQ(empty.nextRelationshipId(), u"rId1");
}

TEST_F(XMLPartTest, NextRelationshipId) {
    // "rId" has no digits and "x" is shorter than the prefix, so both count as 0. In "rId12x" the
    // leading digits 12 count and the rest is ignored, giving rId13. The last case goes past the
    // 32-bit maximum.
    struct Case {
        std::vector<std::string> ids;
        std::u16string next;
    } cases[] = {
        {{"rId1", "rId7", "rId3"}, u"rId8"},
        {{"R1", "rId2"}, u"rId3"},  // short ids count as 0 and do not fail
        {{"rId", "x"}, u"rId1"},
        {{"rIdabc", "rId12x"}, u"rId13"},
        {{"rId2147483647"}, u"rId2147483648"},
    };
    for (const auto& c : cases) {
        std::string body;
        for (const auto& id : c.ids) body += rel(id, "image", "../media/a.png");
        put(kSlideRels, body);
        XMLPart part(kSlideRels, zip);
        EXPECT_EQ(part.nextRelationshipId(), c.next) << c.ids[0];
    }
}

// The first value starts with "." and replaces the extension, the second replaces the file name,
// and the third is skipped because rId3 is external. Two changed targets still mean one rewrite of
// the entry.
TEST_F(XMLPartTest, ApplyRelationshipUpdatesSavesOnce) {
    put(kSlideRels, rel("rId1", "image", "../media/image1.png") + rel("rId2", "image", "../media/image2.png") +
                        rel("rId3", "image", "image3.png", "External"));
    {
        XMLPart part(kSlideRels, zip);
        part.applyRelationshipUpdates({{u"rId1", u".jpeg"}, {u"rId2", u"image12.jpeg"}, {u"rId3", u".jpeg"}});
    }
    EXPECT_EQ(zip.replaceCount[kSlideRels], 1);
    XMLPart reread(kSlideRels, zip);
    EXPECT_EQ(reread.rawTargetForId(u"rId1"), u"../media/image1.jpeg");
    EXPECT_EQ(reread.rawTargetForId(u"rId2"), u"../media/image12.jpeg");
    // Checked in the raw text, because rawTargetForId never returns an external target.
    EXPECT_NE(zip.get(kSlideRels).find("Target=\"image3.png\""), std::string::npos);

    reread.applyRelationshipUpdates({{u"rId9", u".png"}});
    EXPECT_EQ(zip.replaceCount[kSlideRels], 1);  // nothing matched, nothing written
}

TEST_F(XMLPartTest, RenameTargetsMatchesTheResolvedPartAndEveryUse) {
    // rId1 and rId3 name the same part in two spellings and must both change, each keeping its own
    // form. rId2 has a similar file name, rId4 the same file name in another folder, and rId5 the
    // same target but external; these three must stay as they are.
    put(kSlideRels, rel("rId1", "image", "../media/image2.png") + rel("rId2", "image", "../media/image12.png") +
                        rel("rId3", "image", "/ppt/media/image2.png") + rel("rId4", "image", "../other/image2.png") +
                        rel("rId5", "image", "../media/image2.png", "External"));
    {
        XMLPart part(kSlideRels, zip);
        part.renameTargets(u"ppt/media/image2.png", u"ppt/media/image2.jpeg");
    }
    EXPECT_EQ(zip.replaceCount[kSlideRels], 1);
    XMLPart reread(kSlideRels, zip);
    EXPECT_EQ(reread.rawTargetForId(u"rId1"), u"../media/image2.jpeg");
    EXPECT_EQ(reread.rawTargetForId(u"rId2"), u"../media/image12.png");
    EXPECT_EQ(reread.rawTargetForId(u"rId3"), u"/ppt/media/image2.jpeg");
    EXPECT_EQ(reread.rawTargetForId(u"rId4"), u"../other/image2.png");
    EXPECT_NE(zip.get(kSlideRels).find("Target=\"../media/image2.png\" TargetMode=\"External\""), std::string::npos);

    // No relationship points to image7, so the entry must not be written again.
    reread.renameTargets(u"ppt/media/image7.png", u"ppt/media/image7.jpeg");
    EXPECT_EQ(zip.replaceCount[kSlideRels], 1);
}

// Runs several editing operations on one part, each of which saves by itself when it changes
// something. The later ones work on the DOM left by the earlier ones, without loading again.
TEST_F(XMLPartTest, ChangesReachTheZipEntry) {
    put(kSlideRels, rel("rId1", "oleObject", "../embeddings/oleObject1.bin") +
                        rel("rId2", "oleObject", "../embeddings/oleObject2.bin", "Internal") +
                        rel("rId3", "vmlDrawing", "../drawings/vmlDrawing1.vml") +
                        rel("rId4", "image", "../drawings/vmlDrawing1.vml") + rel("rId5", "image", "../media/image1.png"));
    {
        XMLPart part(kSlideRels, zip);
        part.detachRelationship(u"rId1");
        part.detachRelationship(u"rId2");  // has a TargetMode already: passed over
        part.removeRelationshipsTo(u"ppt/drawings/vmlDrawing1.vml");
        part.retargetAsImage(u"rId5", u"../media/image9.emf");
        part.removeRelationship(u"rId404");
        part.addRelationship(u"rId6", ooxml::kRelTypeImage, u"../media/image6.png");
    }
    // The four rewrites come from detaching rId1, removing the VML drawing, retargeting rId5 and
    // adding rId6. The calls for rId2 and rId404 change nothing and do not save.
    EXPECT_EQ(zip.replaceCount[kSlideRels], 4);
    XMLPart reread(kSlideRels, zip);
    EXPECT_EQ(reread.targetForId(u"rId1"), u"");
    // The attributes are expected in name order, which is how Xerces keeps them, and not in the
    // order in which the code sets them.
    EXPECT_NE(zip.get(kSlideRels).find(
                  "Id=\"rId1\" Target=\"NULL\" TargetMode=\"External\" Type=\"" + kOfficeRel + "oleObject\""),
              std::string::npos)
        << zip.get(kSlideRels);
    EXPECT_EQ(reread.targetForId(u"rId2"), u"ppt/embeddings/oleObject2.bin");
    EXPECT_EQ(reread.rawTargetForId(u"rId3"), u"");
    // This relationship leads to the same part as the removed rId3, but has the image type and
    // therefore stays.
    EXPECT_EQ(reread.targetForId(u"rId4"), u"ppt/drawings/vmlDrawing1.vml");
    EXPECT_EQ(reread.targetForId(u"rId5"), u"ppt/media/image9.emf");
    EXPECT_EQ(reread.targetForId(u"rId6"), u"ppt/media/image6.png");
    std::vector<std::u16string> images;
    reread.targetsForType(ooxml::kRelTypeImage, images);
    // rId4 was an image from the start, rId5 became one and rId6 was added.
    EXPECT_EQ(images.size(), 3u);
}

TEST_F(XMLPartTest, MissingAndBrokenParts) {
    XMLPart missing(u"ppt/slides/_rels/none.xml.rels", zip);
    // Constructing the part succeeded; the missing entry is noticed only when the first look-up
    // loads it.
    EXPECT_THROW(missing.targetForId(u"rId1"), EntryInZipNotFoundException);
    zip.put(kSlideRels, kRelsHead + "<Relationship Id=\"rId1\"");
    XMLPart broken(kSlideRels, zip);
    EXPECT_THROW(broken.targetForId(u"rId1"), qvXMLException);
    // The failed parse left no document, so save throws before it reaches the zip, and the stored
    // entry keeps its bytes.
    EXPECT_THROW(broken.save(), qvDOMException);
}

// Ends before the closing tag, so that each test can add a slide size or leave it out. The middle
// slide refers to rId9, for which the tests define no relationship.
const std::string kPresentation =
    "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
    "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/><p:sldId id=\"257\" r:id=\"rId9\"/><p:sldId id=\"258\" r:id=\"rId3\"/>"
    "</p:sldIdLst>";

TEST_F(XMLPartTest, PresentationPartListsSlidesMastersAndSize) {
    zip.put(u"ppt/presentation.xml", kPresentation + "<p:sldSz cx=\"9144000\" cy=\"6858000\"/></p:presentation>");
    put(u"ppt/_rels/presentation.xml.rels", rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml") +
                                                rel("rId2", "slide", "slides/slide1.xml") +
                                                rel("rId3", "slide", "/ppt/slides/slide2.xml"));
    PresentationPart part(u"ppt/presentation.xml", zip);
    // 914400 EMU make one inch: 9144000 / 914400 = 10 and 6858000 / 914400 = 7.5.
    EXPECT_DOUBLE_EQ(part.slideWidth(), 10.0);
    EXPECT_DOUBLE_EQ(part.slideHeight(), 7.5);
    std::vector<std::u16string> slides, masters;
    part.slides(slides);
    part.slideMasters(masters);
    // The order is that of the slide list in the presentation. The slide with the unknown rId9 is
    // left out without an error, and the absolute target of rId3 resolves like a relative one.
    EXPECT_EQ(slides, (std::vector<std::u16string>{u"ppt/slides/slide1.xml", u"ppt/slides/slide2.xml"}));
    EXPECT_EQ(masters, (std::vector<std::u16string>{u"ppt/slideMasters/slideMaster1.xml"}));
}

TEST_F(XMLPartTest, PresentationWithoutSlideSizeFailsClearly) {
    zip.put(u"ppt/presentation.xml", kPresentation + "</p:presentation>");
    put(u"ppt/_rels/presentation.xml.rels", "");
    PresentationPart part(u"ppt/presentation.xml", zip);
    // Written as try and catch because the message is checked too: it has to name the missing
    // element. FAIL returns from the test without throwing by default, so the handler does not
    // swallow it.
    try {
        part.slideWidth();
        FAIL() << "no exception";
    } catch (const qvXMLException& e) {
        EXPECT_NE(e.getMessage().find(u"sldSz"), std::u16string::npos);
    }
}

TEST(PictureType, SniffedFromTheFirstBytes) {
    MemoryPackage zip;
    // Texts with zero bytes are given an explicit length, since the string would otherwise end at
    // the first zero. Two of them share the first two bytes and are told apart only by the
    // following ones (types 7 and 8). Type 1 is the answer for whatever is not recognised,
    // including GIF, empty and too short content.
    struct Case {
        std::string bytes;
        int type;
    } cases[] = {
        {std::string("II*\0rest", 8), 4},
        {std::string("MM\0*rest", 8), 4},
        {std::string("BM\x36\0\0\0", 6), 5},
        {"\x89PNG\r\n", 2},
        {"\xff\xd8\xff\xe0", 3},
        {"\xd7\xcd\xc6\x9a", 7},
        {std::string("\x01\0\x09\0", 4), 7},
        {std::string("\x01\0\0\0\x6c", 5), 8},
        {std::string("\x01\0\x02\0", 4), 1},
        {"GIF89a", 1},
        {"BM", 1},  // fewer than four bytes
        {"", 1},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Each case gets its own entry: imagea.png, imageb.png and so on. All end in .png although
        // few are PNG data, so the result must come from the bytes and not from the name.
        std::u16string name = u"ppt/media/image" + std::u16string(1, static_cast<char16_t>(u'a' + i++)) + u".png";
        zip.put(name, c.bytes);
        EXPECT_EQ(sniffPictureType(zip, name), c.type) << i;
    }
    // An empty name gives the unrecognised type without an error, while a name that is not in the
    // zip throws.
    EXPECT_EQ(sniffPictureType(zip, u""), 1);
    EXPECT_THROW(sniffPictureType(zip, u"ppt/media/none.png"), EntryInZipNotFoundException);
}

} // namespace

