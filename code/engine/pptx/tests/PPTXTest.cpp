/*
 * Checks the presentation optimiser end to end, on small packages built in a temporary directory.
 * A test first fills the shared builder and settings, then calls loaded() to write the source and
 * load it, or run() to carry on through optimising, saving and unpacking the result. What is set
 * after that call has no part in the package already written. Assertions then look at the output
 * parts by name and at what the PPTX object reports. The object tests derive from the same fixture
 * and add two OLE frames with their VML previews.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "PresentationBuilder.h"
#include "engine/pptx/PPTX.h"
#include "engine/xml/XMLExceptions.h"
#include "platform/os/Files.h"

using namespace pptxfix;

namespace {

std::u16string wide(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }

// The structural checker of the project's shared tools, when it is there.
std::string checkOutput(const std::filesystem::path& file) {
    // Without a corpus directory or the tool beside it the answer is "ok", so the tests still run
    // on a machine that has neither. In that case only the assertions of the test itself judge the
    // output.
    auto corpus = trmtest::corpusDir();
    if (corpus.empty()) return "ok";
    auto tool = corpus.parent_path() / "tools" / "check-output";
    if (!std::filesystem::exists(tool)) return "ok";
    auto r = trmtest::run({trmtest::python(), tool.string(), file.string()});
    // On failure the tool's own output is returned, so the EXPECT_EQ against "ok" in run() prints
    // the reason.
    return r.exitCode == 0 ? "ok" : r.output;
}

// Declares slide1 by part name in the content types. The flattening test checks that this entry
// survives when the entry of a removed object goes.
const std::string kOleTypes = "<Override PartName=\"/ppt/slides/slide1.xml\" ContentType=\"application/vnd."
                              "openxmlformats-officedocument.presentationml.slide+xml\"/>";

class PPTXTest : public ::testing::Test {
protected:
    // Runs once per suite. PPTXObjectsTest inherits it, so one process can call it a second time
    // and the registration has to stand being repeated.
    static void SetUpTestSuite() { registerPresentationDriver(); }

    // The members are initialised in this order: dir has to exist before the two paths are formed
    // from it. pptx comes last and is therefore destroyed first, while the settings, progress and
    // directory handed to it are still there.
    trmtest::TempDir dir;
    TestSettings settings;
    QuietProgress progress;
    // The map holds a pointer to settings, so a field that a test changes later is seen through
    // it. Key 1 is the id that loaded() passes to the constructor.
    SettingsMap map{{1, &settings}};
    PresentationBuilder builder;
    std::filesystem::path source = dir / "in.pptx";
    std::filesystem::path output = dir / "out.pptx";
    std::unique_ptr<PPTX> pptx;

    // Writes the builder's current state over the source and replaces any earlier PPTX, so a test
    // may change the builder and call it again, as the resolution test does in its loop.
    PPTX& loaded() {
        builder.write(source);
        pptx = std::make_unique<PPTX>(wide(source), wide(output), 1, map, progress, false);
        pptx->load();
        return *pptx;
    }
    // Takes the package through load, count, optimise and save, then returns the saved parts as a
    // map from name to bytes. The checks here are EXPECT because an ASSERT cannot be used in a
    // function that returns a value; callers therefore assert that the map is not empty before
    // going on.
    std::map<std::string, std::string> run() {
        PPTX& p = loaded();
        p.itemCount();
        EXPECT_TRUE(p.optimize(settings, progress));
        p.save();
        EXPECT_EQ(checkOutput(output), "ok");
        return readPackage(output);
    }
    // Names the part behind each picture use, in the order the uses were recorded. One picture
    // shown by several parts gives several entries.
    std::vector<std::string> owners() {
        std::vector<std::string> out;
        for (const auto& use : pptx->pictureUses()) out.push_back(narrow(use.owningPartName));
        return out;
    }
};

TEST_F(PPTXTest, PartsAreReadSlidesFirstThenMastersThenLayoutsInTheMastersOrder) {
    const std::string picture = pic("rId7", xfrm("a", 0, 0, 1, 1));
    const std::string rel = relXml("rId7", "image", "../media/image1.png");
    // The order differs from the numeric one, so reading the layouts by file name would give 1, 2,
    // 3 and fail the test.
    builder.layoutOrder = {3, 1, 2};
    builder.masterTree = picture;
    builder.masterExtraRels = rel;
    for (int n : {1, 2, 3}) {
        builder.layoutTrees[n] = picture;
        builder.layoutExtraRels[n] = rel;
    }
    builder.addSlide(picture, rel);
    builder.addSlide(picture, rel);
    builder.add("ppt/media/image1.png", png(8, 8));
    loaded();
    EXPECT_EQ(owners(), (std::vector<std::string>{"ppt/slides/slide1.xml", "ppt/slides/slide2.xml",
                                                  "ppt/slideMasters/slideMaster1.xml",
                                                  "ppt/slideLayouts/slideLayout3.xml",
                                                  "ppt/slideLayouts/slideLayout1.xml",
                                                  "ppt/slideLayouts/slideLayout2.xml"}));
    // Six uses share one media part, which has to count as a single picture.
    EXPECT_EQ(pptx->pictureCount(), 1);
}

TEST_F(PPTXTest, ResolutionFitsTheWholeSlideOnTheScreen) {
    // The expected value is the smaller of the two pixel-per-inch ratios, rounded. For 10 x 7.5
    // inches on 1280 x 800, the width allows 128 and the height 106.67, giving 107; for the
    // upright slide the height limits it to 800 / 10 = 80. The 13.333 inch slide is limited by its
    // width, at 96.
    struct Case {
        double w, h;
        int screenW, screenH, dpi;
    } cases[] = {{10, 7.5, 1280, 800, 107}, {7.5, 10, 1280, 800, 80}, {13.333, 7.5, 1280, 800, 96},
                 {10, 7.5, 1024, 768, 102}};
    for (const Case& c : cases) {
        builder.widthInches = c.w;
        builder.heightInches = c.h;
        settings.screenW = c.screenW;
        settings.screenH = c.screenH;
        EXPECT_EQ(loaded().dotsPerInch(), c.dpi) << c.w << " x " << c.h;
    }
}

TEST_F(PPTXTest, ConstructionFailures) {
    builder.write(source);
    // No entry exists for id 1, so the constructor itself has to throw, before anything is loaded.
    SettingsMap empty;
    try {
        PPTX p(wide(source), wide(output), 1, empty, progress, false);
        FAIL() << "built without settings";
    } catch (const std::out_of_range& e) {
        // The message is compared as well as the type. Standard libraries word the error of
        // map::at differently, so the text is part of what is checked.
        EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
    // The bytes start with a ZIP local header signature but no archive follows. Construction is
    // expected to succeed and load() to throw, and no output file may be left behind.
    trmtest::writeFile(dir / "broken.pptx", "PK\x03\x04 not really");
    PPTX broken(wide(dir / "broken.pptx"), wide(output), 1, map, progress, true);
    EXPECT_THROW(broken.load(), Exception);
    EXPECT_FALSE(std::filesystem::exists(output));
}

// 200,000 nested elements in a slide or in its relationships part (a few KB zipped) are refused
// while the part is parsed, not after a tree of that depth was built.
TEST_F(PPTXTest, DeeplyNestedPartsAreRefusedAtLoad) {
    // The generator writes both files into the temporary directory. A failed run stops the test
    // here, since the loads below would otherwise fail for want of a file.
    const auto made = trmtest::run({trmtest::python(), (trmtest::sourceDir() / "tests/hostile/make_hostile_files.py").string(),
                                    dir.path().string(), "deep-slide.pptx", "deep-rels.pptx"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    for (const char* name : {"deep-slide.pptx", "deep-rels.pptx"}) {
        PPTX deep(wide(dir / name), wide(output), 1, map, progress, false);
        try {
            deep.load();
            ADD_FAILURE() << name << " loaded";
        } catch (const qvXMLException& e) {
            // The description is checked too, so another XML error raised for the same file does
            // not count as the refusal.
            EXPECT_EQ(e.getDetail()->getDescription(), kXMLNestedTooDeeply) << name;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(PPTXTest, PictureTurnedJPEGIsStoredOnceUnderItsNewNameForEverySlide) {
    const std::string rel = relXml("rId7", "image", "../media/image1.png");
    for (int i = 0; i < 3; ++i) builder.addSlide(pic("rId7", xfrm("a", 1, 1, 2, 1.5)), rel);
    // Noise makes the PNG large and lets JPEG win clearly, and 1200 pixels across 2 inches is 600
    // per inch, which leaves room for scaling down.
    const std::string photo = png(1200, 900, true);
    builder.add("ppt/media/image1.png", photo);
    auto out = run();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.count("ppt/media/image1.png"), 0u);
    ASSERT_EQ(out.count("ppt/media/image1.jpeg"), 1u);
    EXPECT_LT(out["ppt/media/image1.jpeg"].size(), photo.size() / 4);
    // All three slides refer to the one media part, so each relationships part has to be
    // rewritten; one left behind would point at a part that is gone.
    for (int i = 1; i <= 3; ++i)
        EXPECT_NE(out["ppt/slides/_rels/slide" + std::to_string(i) + ".xml.rels"].find("../media/image1.jpeg"),
                  std::string::npos);
    EXPECT_NE(out["[Content_Types].xml"].find("Extension=\"jpeg\""), std::string::npos);
    EXPECT_FALSE(pptx->hasEmbeddedObjects());
    EXPECT_FALSE(pptx->hasFlattenedObjects());
    EXPECT_EQ(readPackage(source).count("ppt/media/image1.png"), 1u) << "the source is never written";
}

// A picture beside its slide (Target="image1.png") turns JPEG while the name image1.jpeg is taken:
// the relationship must name the part written under the next free name, not become empty.
TEST_F(PPTXTest, PictureBesideItsSlideFollowsItsNewName) {
    builder.addSlide(pic("rId7", xfrm("a", 1, 1, 2, 1.5)), relXml("rId7", "image", "image1.png"));
    builder.add("ppt/slides/image1.png", png(1200, 900, true));
    // The taken name lies in another folder, yet the picture is expected as image2.jpeg in
    // ppt/slides: the number has to be free across folders.
    builder.add("ppt/media/image1.jpeg", "taken");
    auto out = run();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.count("ppt/slides/image1.png"), 0u);
    EXPECT_EQ(out.count("ppt/slides/image2.jpeg"), 1u);
    // The layout's relationship comes first, then the picture's.
    EXPECT_EQ(attributeOf(out["ppt/slides/_rels/slide1.xml.rels"], "Relationship", "Target", 1), "image2.jpeg");
}

TEST_F(PPTXTest, PicturesOnMastersAndRecolouredPicturesKeepTheirBytes) {
    settings.masters = false;
    const std::string shared = relXml("rId7", "image", "../media/image1.png");
    const std::string slideOnly = relXml("rId8", "image", "../media/image2.png");
    const std::string recoloured = relXml("rId9", "image", "../media/image3.png");
    // image1 appears on a layout and on the slide. With masters off, the use on the layout alone
    // is enough to keep its bytes.
    builder.layoutTrees[1] = pic("rId7", xfrm("a", 0, 0, 2, 1.5));
    builder.layoutExtraRels[1] = shared;
    builder.addSlide(pic("rId7", xfrm("a", 0, 0, 2, 1.5)) + pic("rId8", xfrm("a", 0, 0, 2, 1.5)) +
                      pic("rId9", xfrm("a", 0, 0, 2, 1.5), "", "<a:clrChange><a:clrFrom><a:srgbClr val=\"FFFFFF\"/>"
                                                               "</a:clrFrom><a:clrTo><a:srgbClr val=\"FFFFFF\">"
                                                               "<a:alpha val=\"0\"/></a:srgbClr></a:clrTo></a:clrChange>"),
                  shared + slideOnly + recoloured);
    // image3 is recoloured on the first slide and plain on this one. The plain use must not
    // release it for optimising, because both slides share the part.
    builder.addSlide(pic("rId9", xfrm("a", 0, 0, 2, 1.5)), recoloured);
    // The three parts hold identical bytes, so any difference in the output comes from how they
    // are used. image2, shown plainly on a slide, is the control that has to shrink.
    const std::string big = png(1000, 750);
    builder.add("ppt/media/image1.png", big);
    builder.add("ppt/media/image2.png", big);
    builder.add("ppt/media/image3.png", big);
    auto out = run();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out["ppt/media/image1.png"], big) << "shown on a layout";
    EXPECT_EQ(out["ppt/media/image3.png"], big) << "recoloured on one slide";
    // Indexing the map with a missing name yields an empty string, which would pass the size check
    // below, so presence is asserted first.
    ASSERT_EQ(out.count("ppt/media/image2.png"), 1u);
    EXPECT_LT(out["ppt/media/image2.png"].size(), big.size());
}

TEST_F(PPTXTest, CroppedAwayAreaIsDeletedAndTheCropRemoved) {
    // srcRect counts in thousandths of a percent: l="50000" hides the left half, so 200 of the 400
    // columns remain visible.
    builder.addSlide(pic("rId7", xfrm("a", 0, 0, 4, 3), "<a:srcRect l=\"50000\"/>"),
                  relXml("rId7", "image", "../media/image1.png"));
    // With resizing off, scaling down cannot account for the smaller picture.
    settings.resizing = false;
    const std::string picture = png(400, 300);
    builder.add("ppt/media/image1.png", picture);
    auto out = run();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out["ppt/slides/slide1.xml"].find("srcRect"), std::string::npos);
    EXPECT_LT(out["ppt/media/image1.png"].size(), picture.size());
}

// Adds a slide with two OLE objects whose previews are held in a VML drawing. Each test has to
// call drawing() before run(), because SetUp writes the drawing's relationships but not the
// drawing itself.
class PPTXObjectsTest : public PPTXTest {
protected:
    void SetUp() override {
        builder.overrides = kOleTypes;
        // Each frame is tied to its preview by shape id: frame 4 to _x0000_s1026 and frame 5 to
        // _x0000_s1027. Both fallback pictures use rId99, which is image1.
        builder.addSlide(oleFrame("4", "rId10", "_x0000_s1026") + oleFrame("5", "rId11", "_x0000_s1027"),
                      relXml("rId10", "oleObject", "../embeddings/oleObject1.bin") +
                          relXml("rId11", "oleObject", "../embeddings/oleObject2.bin") +
                          relXml("rId12", "vmlDrawing", "../drawings/vmlDrawing1.vml") +
                          relXml("rId99", "image", "../media/image1.png"));
        // Runs of one repeated byte stand for the object data; they form no OLE compound file, so
        // there is no package inside to open.
        builder.add("ppt/embeddings/oleObject1.bin", std::string(600, 'x'));
        builder.add("ppt/embeddings/oleObject2.bin", std::string(600, 'y'));
        builder.add("ppt/media/image1.png", png(900, 450, true));
        builder.add("ppt/media/image2.png", png(300, 150));
        // These ids belong to the drawing and are resolved against its own relationships part,
        // apart from the slide's ids.
        builder.add("ppt/drawings/_rels/vmlDrawing1.vml.rels",
                    relsXml(relXml("rId1", "image", "../media/image1.png") +
                            relXml("rId2", "image", "../media/image2.png")));
    }
    // Only the second shape varies, so the first object can serve as the plain one in each test.
    void drawing(const std::string& secondShapeExtra) {
        builder.add("ppt/drawings/vmlDrawing1.vml",
                    vmlXml(vmlShape("_x0000_s1026", "rId1") + vmlShape("_x0000_s1027", "rId2", secondShapeExtra)));
    }
};

TEST_F(PPTXObjectsTest, FlatteningReplacesPlainObjectsByTheirPreviews) {
    settings.flatten = true;
    drawing("");
    // Declared by name, as macro-enabled presentations do: the declaration goes with the part.
    builder.overrides += "<Override PartName=\"/ppt/embeddings/oleObject1.bin\" ContentType=\"application/vnd."
                         "openxmlformats-officedocument.oleObject\"/>";
    auto out = run();
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(pptx->flattening());
    EXPECT_TRUE(pptx->hasEmbeddedObjects());
    EXPECT_TRUE(pptx->hasFlattenedObjects());
    EXPECT_EQ(out.count("ppt/embeddings/oleObject1.bin"), 0u);
    EXPECT_EQ(out.count("ppt/embeddings/oleObject2.bin"), 0u);
    // With both objects replaced nothing uses the drawing any more, so it goes together with its
    // relationships part.
    EXPECT_EQ(out.count("ppt/drawings/vmlDrawing1.vml"), 0u);
    EXPECT_EQ(out.count("ppt/drawings/_rels/vmlDrawing1.vml.rels"), 0u);
    EXPECT_EQ(out["[Content_Types].xml"].find("oleObject1.bin"), std::string::npos);
    EXPECT_NE(out["[Content_Types].xml"].find("/ppt/slides/slide1.xml"), std::string::npos);
    const std::string slide = out["ppt/slides/slide1.xml"];
    // The source slide already holds two p:pic elements, inside the fallbacks of the frames. The
    // count below shows replacement only together with the absence of any frame.
    EXPECT_EQ(slide.find("graphicFrame"), std::string::npos);
    EXPECT_EQ(countOf(slide, "<p:pic>"), 2);
    const std::string rels = out["ppt/slides/_rels/slide1.xml.rels"];
    EXPECT_EQ(rels.find("vmlDrawing"), std::string::npos);
    EXPECT_EQ(rels.find("oleObject"), std::string::npos);
    EXPECT_LT(out["ppt/media/image1.png"].size() + out.count("ppt/media/image1.jpeg"), 1000000u);
}

TEST_F(PPTXObjectsTest, RecolouredObjectStaysAndKeepsItsShape) {
    settings.flatten = true;
    // The grayscale attribute on the second preview is what keeps that object from being
    // flattened. The leading space is needed because the text is appended straight after another
    // attribute.
    drawing(" grayscale=\"t\"");
    auto out = run();
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(pptx->hasFlattenedObjects());
    EXPECT_EQ(out.count("ppt/embeddings/oleObject1.bin"), 0u);
    EXPECT_EQ(out.count("ppt/embeddings/oleObject2.bin"), 1u);
    const std::string vml = out["ppt/drawings/vmlDrawing1.vml"];
    // The trailing space in the pattern leaves out closing tags and v:shapetype elements. The
    // shape of the flattened object has to go while the other one stays.
    EXPECT_EQ(countOf(vml, "<v:shape "), 1);
    EXPECT_NE(vml.find("_x0000_s1027"), std::string::npos);
    EXPECT_NE(out["ppt/slides/_rels/slide1.xml.rels"].find("vmlDrawing"), std::string::npos);
    const std::string slide = out["ppt/slides/slide1.xml"];
    EXPECT_EQ(countOf(slide, "<p:graphicFrame>"), 1);
}

TEST_F(PPTXObjectsTest, WithoutFlatteningObjectsStayAndPreviewsAreOptimised) {
    settings.flatten = false;
    drawing("");
    // The generator uses a fixed seed, so this call repeats the bytes that SetUp stored and gives
    // the size before optimising.
    const std::string preview = png(900, 450, true);
    auto out = run();
    ASSERT_FALSE(out.empty());
    EXPECT_FALSE(pptx->flattening());
    EXPECT_TRUE(pptx->hasEmbeddedObjects());
    EXPECT_FALSE(pptx->hasFlattenedObjects());
    EXPECT_EQ(out.count("ppt/embeddings/oleObject1.bin"), 1u);
    EXPECT_EQ(countOf(out["ppt/slides/slide1.xml"], "<p:graphicFrame>"), 2);
    // The preview is noisy and JPEG conversion is allowed, so an ordinary picture like this would
    // change its name to jpeg; here the PNG has to stay and still shrink.
    ASSERT_EQ(out.count("ppt/media/image1.png"), 1u) << "previews stay lossless";
    EXPECT_LT(out["ppt/media/image1.png"].size(), preview.size());
}

TEST_F(PPTXTest, EmbeddedPresentationIsOptimisedAndStoredBack) {
    PresentationBuilder inner;
    inner.addSlide(pic("rId7", xfrm("a", 0, 0, 1, 1)), relXml("rId7", "image", "../media/image1.png"));
    const std::string picture = png(1200, 900);
    inner.add("ppt/media/image1.png", picture);
    inner.write(dir / "inner.pptx");
    // The bytes are read back so that the same package can be embedded and its size before
    // optimising compared later.
    const std::string innerBytes = trmtest::readFile(dir / "inner.pptx");

    builder.addSlide(oleFrame("4", "rId10", "_x0000_s1026", "progId=\"PowerPoint.Show.12\""),
                  relXml("rId10", "package", "../embeddings/Microsoft_PowerPoint_Presentation1.pptx"));
    builder.add("ppt/embeddings/Microsoft_PowerPoint_Presentation1.pptx", innerBytes);
    builder.add("ppt/media/image9.png", png(2, 2));
    // Gives the pptx extension a content type, so the embedded part is declared in the outer
    // package.
    builder.overrides = "<Default Extension=\"pptx\" ContentType=\"application/vnd.openxmlformats-officedocument."
                        "presentationml.presentation\"/>";
    auto out = run();
    ASSERT_FALSE(out.empty());
    ASSERT_EQ(pptx->nestedPackageCount(), 1);
    const std::string stored = out["ppt/embeddings/Microsoft_PowerPoint_Presentation1.pptx"];
    EXPECT_LT(stored.size(), innerBytes.size());
    // readPackage takes a path, so the stored bytes go through a file. Opening them shows that the
    // embedded part is still a readable package and that the picture inside it was reduced.
    trmtest::writeFile(dir / "stored.pptx", stored);
    auto nested = readPackage(dir / "stored.pptx");
    ASSERT_EQ(nested.count("ppt/media/image1.png"), 1u);
    EXPECT_LT(nested["ppt/media/image1.png"].size(), picture.size());
}

} // namespace
