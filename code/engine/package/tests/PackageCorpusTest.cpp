// Real packages through the DrawingML picture operations and the chart and media look-ups: every
// picture element gives finite geometry, and a damaged package is a clear failure, never a crash.
#include <cmath>

#include <gtest/gtest.h>

#include "PackageFakes.h"
#include "engine/ooxml/OOXMLNames.h"
#include "engine/ooxml/PartNames.h"
#include "engine/package/CommonUtilityXML.h"
#include "engine/package/OptimizableStreamImpl.h"
#include "engine/xml/XMLStrings.h"
#include "engine/zip/ChilkatZip.h"

using namespace xercesc;

namespace {

class Handler : public CommonUtilityXML {
public:
    Handler(std::u16string name, ZipCompression& zip) : CommonUtilityXML(std::move(name), nullptr, nullptr) {
        bindZip(&zip);
    }
    void collect(IOptimizableStream&, ZipCompression&, std::vector<PictureUse>&, std::vector<std::shared_ptr<NestedInfo>>&,
                 std::vector<EmbeddedObjectRecord>&, std::vector<EmbeddedObjectRecord>&,
                 ICreateOptimizableImage&) override {}
    void collectNestedPackages(std::vector<std::shared_ptr<NestedInfo>>&) override {}
};

class ReadOnlyPackage : public OptimizableStreamImpl {
public:
    ReadOnlyPackage(const std::u16string& path, const ISettings& settings, qvng::IProgress& progress)
        : OptimizableStreamImpl(path, u"", settings, progress, true) {}
    bool needsCroppingFlatteningOff() override { return false; }
    std::vector<ChartWorkbook> workbooks;
};

bool finite(const QVRectangle& r) {
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}

// Slides, layouts, masters, Word body, headers and footers, worksheet drawings.
bool holdsPictures(const std::u16string& name) {
    for (const char16_t* part : {u"/slides/", u"/slideLayouts/", u"/slideMasters/", u"word/document", u"word/header",
                                 u"word/footer", u"/drawings/drawing"})
        if (name.find(part) != std::u16string::npos) return true;
    return false;
}

// Counts the picture elements read; failures of the package pass out.
int readPictures(const std::filesystem::path& path) {
    ChilkatZip zip(path.u16string());
    std::vector<std::u16string> names;
    zip.open();
    zip.listEntries(names);
    int pictures = 0;
    for (const auto& name : names) {
        if (extensionOf(name) != u".xml" || !holdsPictures(name)) continue;
        Handler handler(name, zip);
        handler.loadPart();
        for (const auto* ns : {drawingml::kMainNs, ooxml::kPresentationMLNs}) {
            for (DOMElement* e : xml::elementsNS(handler.document(), ns, u"blipFill")) {
                auto* element = static_cast<DOMElement*>(e->getParentNode());
                handler.blipRelationshipId(element);
                EXPECT_TRUE(finite(handler.readSrcRect(element))) << path << " " << std::string(name.begin(), name.end());
                EXPECT_TRUE(finite(handler.displayRectangle(element))) << path;
                ++pictures;
            }
        }
    }
    FakeSettings settings;
    FakeProgress progress;
    ReadOnlyPackage package(path.u16string(), settings, progress);
    package.listMediaEntries(zip);
    package.collectChartWorkbooks(zip, package.workbooks);
    return pictures;
}

TEST(PackageCorpus, PictureElementsOfRealPackages) {
    TRM_REQUIRE_CORPUS("office");
    const std::vector<std::string> extensions{".pptx", ".pptm", ".ppsx", ".docx", ".docm", ".xlsx", ".xlsm"};
    int pictures = 0;
    for (const auto& path : trmtest::corpusFiles("office", extensions)) {
        try {
            pictures += readPictures(path);
        } catch (const Exception& e) {
            ADD_FAILURE() << path << ": " << e.what();
        }
    }
    EXPECT_GT(pictures, 0);
}

// A damaged package either reads with finite geometry, or fails with the engine's error naming
// what went wrong (a detail that is not empty); at least one of them must fail, or the corpus no
// longer shows what this test is about.
TEST(PackageCorpus, DamagedPackagesFailClearly) {
    TRM_REQUIRE_CORPUS("malformed");
    const std::vector<std::string> extensions{".pptx", ".docx", ".xlsx"};
    int failed = 0;
    for (const auto& path : trmtest::corpusFiles("malformed", extensions)) {
        SCOPED_TRACE(path.filename().string());
        try {
            readPictures(path);
        } catch (const Exception& e) {
            ++failed;
            ASSERT_NE(e.getDetail(), nullptr) << e.what();
            EXPECT_FALSE(e.getDetail()->getDescription().empty()) << e.what();
        }
    }
    EXPECT_GT(failed, 0);
}

} // namespace
