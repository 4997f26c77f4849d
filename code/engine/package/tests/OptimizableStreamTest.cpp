/*
 * Checks how a package optimises, saves, counts and destroys its pictures and the packages
 * embedded in it. The fixture registers a builder per package kind; embedding a part picks the
 * kind, builds a scripted package and loads it, and the kind's script adds pictures during that
 * load. Packages and pictures write their steps to one shared log, so the tests compare the order
 * of work as text and clear the log before the step they examine. The last test follows renamed
 * parts into the relationships of a recording zip.
 */
#include "engine/package/OptimizableStream.h"

#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "PackageFixtures.h"
#include "RecordingZip.h"
#include "TestPackage.h"
#include "engine/versioncheck/NewVersion.h"
#include "engine/package/NestedInfo.h"

using namespace fixtures;

namespace {

class OptimizableStreamTest : public ::testing::Test {
protected:
    // The builders capture this fixture and look up the script when they run, so a test sets the
    // script for a kind before it embeds a package of that kind.
    void SetUp() override {
        presentation.name = "presentation";
        document.name = "document";
        workbook.name = "workbook";
        map = {{package_kind::kPresentation, &presentation}, {package_kind::kDocument, &document},
               {package_kind::kWorkbook, &workbook}};
        for (std::int32_t kind : {1, 2, 3}) {
            registerPackageBuilder(kind, [this](const std::u16string& source, const std::u16string& output,
                                                std::int32_t packageKind, const SettingsMap& settingsMap,
                                                qvng::IProgress& sink, bool allowNewVersion) {
                // As the drivers do: the settings first, then the package.
                const ISettings& settings = settingsForKind(settingsMap, packageKind);
                // Kinds start at 1, so index 0 is a filler. Cropping is switched off for every
                // kind but presentations, and a kind without a script gets a default-constructed
                // one from the map lookup.
                const char* names[] = {"", "pres", "doc", "book"};
                return std::make_unique<TestPackage>(source, output, settings, sink, allowNewVersion,
                                                     packageKind != package_kind::kPresentation, names[packageKind],
                                                     log, scripts[packageKind]);
            });
        }
    }
    void TearDown() override {
        // The registered builders outlive the test and hold a pointer to this fixture, so they are
        // replaced with empty ones before it is destroyed.
        for (std::int32_t kind : {1, 2, 3}) registerPackageBuilder(kind, {});
    }

    // An embedded package as a part handler would extract it.
    std::shared_ptr<NestedInfo> nested(const std::string& partName, const std::string& appVersion = "16.0000") {
        auto info = std::make_shared<NestedInfo>();
        // Copies character by character, which is right for ASCII part names only.
        info->partName = std::u16string(partName.begin(), partName.end());
        info->sourceFile = std::make_shared<TempFile>();
        info->outputFile = std::make_shared<TempFile>();
        // The application version is the one entry the source needs here: "16.0000" is accepted,
        // while "17.0000" makes embedding fail as a newer Office version.
        writeZip(info->sourceFile->getPath(), {{"docProps/app.xml", appProperties(appVersion)}});
        return info;
    }
    // New versions are allowed for the outer package, which skips the version check, so its source
    // path need not name an existing file.
    std::unique_ptr<TestPackage> outer(bool croppingOff, const ISettings& settings) {
        return std::make_unique<TestPackage>((dir / "outer").u16string(), (dir / "out").u16string(), settings, progress,
                                             true, croppingOff, "outer", log);
    }

    trmtest::TempDir dir;
    // Pictures still write here while their package is being destroyed, so the log has to outlive
    // the packages. They are locals of the tests and go before the fixture's members.
    std::vector<std::string> log;
    FakeSettings presentation, document, workbook;
    // Holds pointers to the three settings above, not copies.
    SettingsMap map;
    FakeProgress progress;
    std::map<std::int32_t, TestPackage::Script> scripts;
};

// With nothing to do, optimize still returns true, because false is reserved for a cancelled run.
TEST_F(OptimizableStreamTest, EmptyPackage) {
    auto package = outer(false, presentation);
    EXPECT_EQ(package->itemCount(), 0);
    EXPECT_TRUE(package->optimize(presentation, progress));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(package->hasEmbeddedObjects());
    EXPECT_FALSE(package->hasFlattenedObjects());
    EXPECT_FALSE(package->flattening());
    EXPECT_THROW(package->picture(0), std::out_of_range);
}

TEST_F(OptimizableStreamTest, NestedPackagesAreOptimisedAndSavedFirstWithTheirOwnSettings) {
    scripts[package_kind::kPresentation] = [](TestPackage& p) { p.addScripted("pres-pic"); };
    // A document (never cropped or flattened) holding a presentation (which is).
    auto package = outer(true, document);
    package->addScripted("p1");
    auto info = nested("word/embeddings/Slides.pptx");
    package->addEmbeddedPackage(*info, info->partName, progress, map);
    package->addScripted("p2");
    EXPECT_EQ(package->nestedPackageCount(), 1);

    // Drops the entry that loading the embedded package wrote, leaving just the steps of optimize.
    log.clear();
    EXPECT_TRUE(package->optimize(document, progress));
    // The nested package was added between p1 and p2 and still comes first, saved before any outer
    // picture starts. Its picture uses the presentation's settings (crop and flatten on), while
    // the document's own pictures have both off.
    EXPECT_EQ(log, (std::vector<std::string>{"optimize pres-pic crop=1 flatten=1", "save pres",
                                             "optimize p1 crop=0 flatten=0", "optimize p2 crop=0 flatten=0"}));
    EXPECT_EQ(trmtest::readFile(std::filesystem::path(info->outputFile->getPath())), "saved pres");

    // A presentation hands its own settings to its pictures unchanged.
    auto presentationPackage = outer(false, presentation);
    presentationPackage->addScripted("q");
    log.clear();
    EXPECT_TRUE(presentationPackage->optimize(presentation, progress));
    EXPECT_EQ(log, (std::vector<std::string>{"optimize q crop=1 flatten=1"}));
}

TEST_F(OptimizableStreamTest, CancelStopsTheWholeFile) {
    // The script sets this pointer when the nested package loads. The picture belongs to that
    // package, so the pointer is valid as long as the outer package exists.
    ScriptedPicture* inner = nullptr;
    scripts[package_kind::kDocument] = [&inner](TestPackage& p) { inner = &p.addScripted("doc-pic"); };
    auto package = outer(false, presentation);
    package->addScripted("p1");
    auto info = nested("ppt/embeddings/Doc.docx");
    package->addEmbeddedPackage(*info, info->partName, progress, map);

    inner->cancel = true;
    log.clear();
    EXPECT_FALSE(package->optimize(presentation, progress));
    EXPECT_EQ(log, (std::vector<std::string>{"optimize doc-pic crop=0 flatten=0"}));  // no save, no outer picture

    inner->cancel = false;
    // Index 0 is p1, since pictures of nested packages are not in the outer package's list.
    auto& first = static_cast<ScriptedPicture&>(package->picture(0));
    first.cancel = true;
    package->addScripted("p2");
    log.clear();
    // The second run gets through the nested package, including its save, and then stops at p1, so
    // p2 never appears in the log.
    EXPECT_FALSE(package->optimize(presentation, progress));
    EXPECT_EQ(log, (std::vector<std::string>{"optimize doc-pic crop=0 flatten=0", "save doc",
                                             "optimize p1 crop=1 flatten=1"}));
}

TEST_F(OptimizableStreamTest, ItemCountAddsNestedPackagesInSixtyFourBits) {
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    // The lambda can use big without capturing it because it is a const integer initialised with a
    // constant.
    scripts[package_kind::kWorkbook] = [](TestPackage& p) { p.addScripted("book-pic", big); };
    auto package = outer(false, presentation);
    package->addScripted("p1", big);
    package->addScripted("p2", 7);
    auto info = nested("ppt/embeddings/Book.xlsx");
    package->addEmbeddedPackage(*info, info->partName, progress, map);
    // The sum is 2 * 2147483647 + 7 = 4294967301. Added up in 32 bits it would wrap to 5.
    EXPECT_EQ(package->itemCount(), 2 * static_cast<std::int64_t>(big) + 7);
}

// The extension alone selects the kind, in any letter case and whatever folder the part is in.
// Macro-enabled files and slide shows go to the same builders as the plain formats.
TEST_F(OptimizableStreamTest, EmbeddedPackageKinds) {
    const std::pair<const char*, const char*> cases[] = {
        {"ppt/embeddings/a.docx", "load doc"}, {"ppt/embeddings/a.DOCM", "load doc"},
        {"word/embeddings/a.pptx", "load pres"}, {"word/embeddings/a.ppsm", "load pres"},
        {"ppt/embeddings/a.xlsx", "load book"}, {"ppt/embeddings/a.xlsm", "load book"},
    };
    auto package = outer(false, presentation);
    for (auto [part, expected] : cases) {
        log.clear();
        auto info = nested(part);
        package->addEmbeddedPackage(*info, info->partName, progress, map);
        EXPECT_EQ(log, (std::vector<std::string>{expected})) << part;
    }
    auto other = nested("ppt/embeddings/oleObject1.bin");
    EXPECT_THROW(package->addEmbeddedPackage(*other, other->partName, progress, map), Exception);
    // The six accepted parts are counted; the refused ".bin" part adds nothing.
    EXPECT_EQ(package->nestedPackageCount(), 6);
}

TEST_F(OptimizableStreamTest, EmbeddedPackageFailures) {
    auto package = outer(false, presentation);

    SettingsMap partial = {{package_kind::kPresentation, &presentation}};
    auto book = nested("ppt/embeddings/Book.xlsx");
    try {
        package->addEmbeddedPackage(*book, book->partName, progress, partial);
        FAIL() << "a missing adapter must fail";
    } catch (const std::out_of_range& e) {
        // The settings are looked up before the package is built, so the map's own error reaches
        // the caller and no package is added.
        EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
    EXPECT_EQ(package->nestedPackageCount(), 0);

    auto newer = nested("ppt/embeddings/Doc.docx", "17.0000");
    // The version check fails while the package is being constructed, so there is nothing yet for
    // the outer package to own.
    EXPECT_THROW(package->addEmbeddedPackage(*newer, newer->partName, progress, map), NewVersionException);
    EXPECT_EQ(package->nestedPackageCount(), 0);

    // A package whose load fails stays owned by its outer package.
    scripts[package_kind::kDocument] = [](TestPackage&) { throw IOException(); };
    auto broken = nested("ppt/embeddings/Doc.docx");
    EXPECT_THROW(package->addEmbeddedPackage(*broken, broken->partName, progress, map), IOException);
    EXPECT_EQ(package->nestedPackageCount(), 1);

    // The map does have workbook settings, so this failure comes from the empty builder.
    registerPackageBuilder(package_kind::kWorkbook, {});
    EXPECT_THROW(package->addEmbeddedPackage(*book, book->partName, progress, map), Exception);
}

TEST_F(OptimizableStreamTest, DestructionDeletesPicturesInOrderThenNestedPackages) {
    scripts[package_kind::kDocument] = [](TestPackage& p) { p.addScripted("doc-pic"); };
    auto package = outer(false, presentation);
    auto info = nested("ppt/embeddings/Doc.docx");
    package->addEmbeddedPackage(*info, info->partName, progress, map);
    auto& p1 = package->addScripted("p1");
    // The picture holds the sole reference to this temporary file, so the file should disappear
    // together with the picture.
    p1.source = std::make_shared<TempFile>();
    // The path is copied now because p1 refers to a destroyed object after the reset.
    const auto sourcePath = std::filesystem::path(p1.source->getPath());
    package->addScripted("p2");
    EXPECT_EQ(package->pictureCount(), 2);

    log.clear();
    package.reset();
    // The nested package was embedded before p1 and p2 were added, yet its picture is deleted
    // last.
    EXPECT_EQ(log, (std::vector<std::string>{"delete p1", "delete p2", "delete doc-pic"}));
    EXPECT_FALSE(std::filesystem::exists(sourcePath));
}

TEST_F(OptimizableStreamTest, DotsPerInchIsOnlyForPresentations) {
    auto package = outer(true, document);
    // Caught by hand because the expected text is in the exception's detail, which has to be
    // checked for null before it is read.
    try {
        package->dotsPerInch();
        FAIL();
    } catch (const Exception& e) {
        ASSERT_NE(e.getDetail(), nullptr);
        EXPECT_EQ(e.getDetail()->getDescription(), u"Method OptimizableStream::DotsPerInch() not implemented!");
    }
}

TEST_F(OptimizableStreamTest, RelationshipTargetsFollowRenamedParts) {
    RecordingZip zip;
    zip.put(u"ppt/slides/slide1.xml", slide(""));
    zip.put(u"ppt/slides/_rels/slide1.xml.rels",
            rels(rel("rId1", "image", "../media/image1.png") + rel("rId2", "image", "../media/image2.png")));
    zip.put(u"ppt/slides/_rels/slide2.xml.rels", rels(rel("rId4", "image", "../media/image1.png")));
    zip.put(u"ppt/media/image1.png", "png");
    auto package = outer(false, presentation);

    package->updateRelationshipTargets(zip);
    EXPECT_TRUE(zip.log.empty());  // nothing renamed: not even listed

    package->movePart(zip, {u"ppt/media/image1.png", u"ppt/media/image1.jpeg"});
    // Stored again under the old name and moved again: the first new name is the one recorded.
    zip.put(u"ppt/media/image1.png", "png");
    package->movePart(zip, {u"ppt/media/image1.png", u"ppt/media/image9.jpeg"});
    // The second move did rename the entry to image9.jpeg, but the map is unchanged, and the
    // relationships below follow the map.
    EXPECT_EQ(package->renameMap(),
              (std::map<std::u16string, std::u16string>{{u"ppt/media/image1.png", u"ppt/media/image1.jpeg"}}));

    zip.log.clear();
    package->updateRelationshipTargets(zip);
    // Just the relationships parts need reading; the slide itself is not extracted.
    EXPECT_TRUE(zip.calls("extract ppt/slides/slide1.xml").empty());
    const std::string& slide1 = zip.get(u"ppt/slides/_rels/slide1.xml.rels");
    EXPECT_NE(slide1.find("Target=\"../media/image1.jpeg\""), std::string::npos);
    EXPECT_NE(slide1.find("Target=\"../media/image2.png\""), std::string::npos);
    // Relationships parts are found by their own entries: slide2.xml is not in the zip, and its
    // relationship is still updated. The new target stays relative to the slide's folder.
    EXPECT_NE(zip.get(u"ppt/slides/_rels/slide2.xml.rels").find("Target=\"../media/image1.jpeg\""), std::string::npos);
}

} // namespace
