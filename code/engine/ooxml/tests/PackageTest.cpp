// XML parts over real packages: changes written through ChilkatZip and read back by Python's
// zipfile; the presentation part of every corpus presentation.
#include <filesystem>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/ooxml/ContentTypes.h"
#include "engine/ooxml/PresentationPart.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/zip/ChilkatZip.h"

namespace {

namespace fs = std::filesystem;

// Run with "python -c", so argv[1] is the package path. Only three entries are written; the slide
// itself is left out because the test does not read it.
const char* kMake = R"(
import sys, zipfile
rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="../media/image1.png"/>'
        '</Relationships>')
types = ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="png" ContentType="image/png"/></Types>')
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', types)
    z.writestr('ppt/slides/_rels/slide1.xml.rels', rels)
    z.writestr('ppt/media/image1.png', b'\x89PNG\r\n\x1a\n')
)";

// A failed assert ends Python with a non-zero exit code and prints the text after the comma. The
// entry count would also reveal a replaced entry left in the archive twice, since namelist lists
// duplicates.
const char* kCheck = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
rels = z.read('ppt/slides/_rels/slide1.xml.rels').decode()
types = z.read('[Content_Types].xml').decode()
assert 'Target="../media/image1.jpeg"' in rels, rels
assert types.count('Extension="jpeg"') == 1, types
assert 'xmlns="http://schemas.openxmlformats.org/package/2006/content-types"' in types, types
print(len(z.namelist()))
)";

TEST(Package, ChangesSurviveCommitAndReadBack) {
    // Declared first so that it outlives the XML parts below.
    XMLPlatformUse platform;
    trmtest::TempDir dir;
    fs::path p = dir / "deck.pptx";
    ASSERT_EQ(trmtest::run({trmtest::python(), "-c", kMake, p.string()}).exitCode, 0);
    {
        // The block ends the life of the zip and its parts before Python opens the file.
        ChilkatZip zip(p.u16string());
        XMLPart rels(u"ppt/slides/_rels/slide1.xml.rels", zip);
        // This call saves by itself, whereas the content types below need an explicit save; both
        // must come before the commit. Only the target text changes here, so ppt/media/image1.png
        // keeps its name.
        rels.applyRelationshipUpdates({{u"rId1", u".jpeg"}});
        ContentTypes types(zip);
        types.addJpegDefault();
        types.addJpegDefault();
        types.save();
        zip.commit(true);
    }
    auto checked = trmtest::run({trmtest::python(), "-c", kCheck, p.string()});
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    EXPECT_EQ(checked.output, "3\n");
}

// Follows the chain from the root relationships to the presentation part and on to its slides and
// masters, and checks that each listed part exists in the zip. A deck may have no slides, but must
// have a master.
TEST(PackageCorpus, PresentationPartsListSlidesThatExist) {
    TRM_REQUIRE_CORPUS("office");
    XMLPlatformUse platform;
    int decks = 0;
    for (const auto& file : trmtest::corpusFiles("office", {".pptx", ".pptm", ".ppsx"})) {
        ChilkatZip zip(file.u16string());
        XMLPart root(u"_rels/.rels", zip);
        std::u16string main = root.officeDocumentTarget();
        // An assertion and not an expectation, because everything after it depends on this name.
        ASSERT_EQ(main, u"ppt/presentation.xml") << file.filename();
        PresentationPart presentation(main, zip);
        EXPECT_GT(presentation.slideWidth(), 0.0) << file.filename();
        EXPECT_GT(presentation.slideHeight(), 0.0) << file.filename();
        std::vector<std::u16string> slides, masters;
        presentation.slides(slides);
        presentation.slideMasters(masters);
        EXPECT_FALSE(masters.empty()) << file.filename();
        for (const auto& part : slides) EXPECT_TRUE(zip.exists(part)) << file.filename();
        for (const auto& part : masters) EXPECT_TRUE(zip.exists(part)) << file.filename();
        ++decks;
    }
    // Keeps the test from passing on an empty or nearly empty corpus.
    EXPECT_GT(decks, 40);
}

} // namespace
