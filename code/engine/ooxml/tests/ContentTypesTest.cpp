/*
 * Checks how ContentTypes finds and adds Default and Override declarations, using a package held
 * in memory. Each test stores a small content types part, runs queries and additions on it, and
 * counts the elements in the resulting DOM or in a fresh parse of the saved entry. Additions stay
 * in the object's DOM until save is called, so the tests look at the two places separately.
 */
#include "engine/ooxml/ContentTypes.h"

#include <gtest/gtest.h>

#include "MemoryPackage.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"

namespace {

const std::u16string kName = u"[Content_Types].xml";
// Used for the element look-ups; it must equal the namespace written in types(), or they would
// find nothing and the counts would be 0.
const std::u16string kNs = u"http://schemas.openxmlformats.org/package/2006/content-types";

// The rels default comes first in the document, so counts of Default elements include it and index
// 0 belongs to it.
std::string types(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>" +
           body + "</Types>";
}

// Parses the zip entry again with a second object, so the result shows what was saved and not what
// another object still holds in memory. Pairs are (extension, content type) in document order.
std::vector<std::pair<std::u16string, std::u16string>> defaults(MemoryPackage& zip) {
    ContentTypes reread(zip);
    reread.ensureLoaded();
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (auto* e : xml::elementsNS(reread.document(), kNs, u"Default"))
        out.emplace_back(getAttributeText(e->getAttributes(), u"Extension", u""),
                         getAttributeText(e->getAttributes(), u"ContentType", u""));
    return out;
}

// "JPEG" and "Png" satisfy the queries for jpeg and png, so the two additions must change nothing:
// the rels default and the three given here make 4.
TEST(ContentTypes, ReadsDefaultsWithoutCase) {
    MemoryPackage zip;
    zip.put(kName, types("<Default Extension=\"JPEG\" ContentType=\"image/jpeg\"/>"
                         "<Default Extension=\"Png\" ContentType=\"image/png\"/>"
                         "<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>"));
    ContentTypes ct(zip);
    EXPECT_TRUE(ct.hasJpegDefault());
    EXPECT_TRUE(ct.hasPngDefault());
    EXPECT_FALSE(ct.hasGifDefault());
    EXPECT_FALSE(ct.hasTiffDefault());
    EXPECT_FALSE(ct.hasEmfDefault());
    EXPECT_FALSE(ct.hasCustomPropertiesOverride());
    ct.addJpegDefault();
    ct.addPngDefault();
    EXPECT_EQ(xml::elementsNS(ct.document(), kNs, u"Default").size(), 4u);
}

// An existing "jpg" does not stand in for "jpeg": one jpeg default is added beside it, however
// often it is asked for. With rels, jpg, jpeg, gif, tiff and emf the saved part holds 6, the new
// ones in order of addition.
TEST(ContentTypes, AddsEachMissingDefaultOnceAndSavesWhenAsked) {
    MemoryPackage zip;
    zip.put(kName, types("<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>"));
    {
        ContentTypes ct(zip);
        for (int picture = 0; picture < 5; ++picture) ct.addJpegDefault();
        ct.addGifDefault();
        ct.addTiffDefault();
        ct.addEmfDefault();
        EXPECT_TRUE(ct.hasJpegDefault());
        EXPECT_EQ(zip.replaceCount[kName], 0);  // nothing is written before save
        ct.save();
    }
    // Counted after ct is gone, so this also shows that its destruction writes nothing further.
    EXPECT_EQ(zip.replaceCount[kName], 1);
    auto found = defaults(zip);
    ASSERT_EQ(found.size(), 6u);
    EXPECT_EQ(found[1], (std::pair<std::u16string, std::u16string>{u"jpg", u"image/jpeg"}));
    EXPECT_EQ(found[2], (std::pair<std::u16string, std::u16string>{u"jpeg", u"image/jpeg"}));
    EXPECT_EQ(found[3], (std::pair<std::u16string, std::u16string>{u"gif", u"image/gif"}));
    EXPECT_EQ(found[4].second, u"image/tiff");
    EXPECT_EQ(found[5].second, u"image/x-emf");
    // the new elements carry the namespace without a prefix
    EXPECT_NE(zip.get(kName).find("<Default ContentType=\"image/gif\" Extension=\"gif\"/>"), std::string::npos)
        << zip.get(kName);
}

// Covers no declaration, an exact one and one whose content type differs in case. The two
// additions must leave a single Override in each case: the first adds it only where none was
// declared, the second finds it there.
TEST(ContentTypes, CustomPropertiesOverride) {
    struct Case {
        std::string existing;
        bool declared;
    } cases[] = {
        {"", false},
        {"<Override PartName=\"/docProps/custom.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/>",
         true},
        {"<Override PartName=\"/docProps/custom.xml\" "
         "ContentType=\"Application/VND.openxmlformats-officedocument.custom-properties+XML\"/>",
         true},
    };
    for (const auto& c : cases) {
        MemoryPackage zip;
        zip.put(kName, types(c.existing));
        ContentTypes ct(zip);
        EXPECT_EQ(ct.hasCustomPropertiesOverride(), c.declared) << c.existing;
        ct.addCustomPropertiesOverride(u"/docProps/custom.xml");
        ct.addCustomPropertiesOverride(u"/docProps/custom.xml");
        EXPECT_EQ(xml::elementsNS(ct.document(), kNs, u"Override").size(), 1u) << c.existing;
        EXPECT_TRUE(ct.hasCustomPropertiesOverride());
    }
}

// The load failure must come out of the add or query call itself. The broken entry is stored only
// after the missing one has been tried, and gets its own object.
TEST(ContentTypes, MissingOrBrokenPartFailsWithoutAdding) {
    MemoryPackage zip;
    ContentTypes missing(zip);
    EXPECT_THROW(missing.addJpegDefault(), EntryInZipNotFoundException);
    // A start tag that never ends, so the parser cannot accept it.
    zip.put(kName, "<Types");
    ContentTypes broken(zip);
    EXPECT_THROW(broken.hasPngDefault(), qvXMLException);
}

} // namespace
