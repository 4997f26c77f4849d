/*
 * Checks the operations behind saving a package one at a time: listing media, choosing new names,
 * storing results, building the skip set, adding content types and removing chart workbooks. The
 * fixture gives each test a fresh package, log and in-memory zip. A test fills the zip, calls an
 * operation, then reads back the entries, the call log or the fields TestPackage exposes. Listing
 * media must come before asking for new names, because it sets the counter they continue from. The
 * last two tests work on real files instead.
 */
#include "engine/package/OptimizableStreamImpl.h"

#include <gtest/gtest.h>

#include "PackageFixtures.h"
#include "RecordingZip.h"
#include "TestPackage.h"
#include "engine/versioncheck/NewVersion.h"
#include "engine/package/OptimizableImageFactory.h"

using namespace fixtures;

namespace {

// Declares png and xml, so a rename to .png needs no new entry while one to .jpeg does.
const std::string kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"png\" ContentType=\"image/png\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "</Types>";

// The body goes in after c:chart, where the tests place c:externalData.
std::string chart(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace "
           "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:chart/>" +
           body + "</c:chartSpace>";
}

PictureUse use(std::int32_t pictureIndex, bool colourChange = false) {
    PictureUse u;
    u.pictureIndex = pictureIndex;
    u.colourChange = colourChange;
    return u;
}

class SaveOperationsTest : public ::testing::Test {
protected:
    // Neither path exists, so these tests rely on construction not needing the source file when
    // new versions are allowed, which is the first true.
    SaveOperationsTest()
        : package(u"/nonexistent/source.pptx", u"/nonexistent/out.pptx", settings, progress, true, false, "p", log) {}

    // Declaration order matters: package takes references to log, settings and progress, so they
    // must be built before it and destroyed after it. A scripted picture it owns writes to the log
    // while being destroyed.
    std::vector<std::string> log;
    FakeSettings settings;
    FakeProgress progress;
    TestPackage package;
    RecordingZip zip;
};

TEST_F(SaveOperationsTest, MediaEntriesAndImageNumbers) {
    for (const char16_t* name : {u"ppt/slides/slide1.xml", u"ppt/media/image3.png", u"ppt/media/image12.jpeg",
                                 u"ppt/media/picture.emf", u"ppt/charts/chart1.xml"})
        zip.put(name, "x");
    // The result is the highest image number, from image3 and image12. picture.emf is listed as
    // media but has no number to offer.
    EXPECT_EQ(package.listMediaEntries(zip), 12);
    EXPECT_EQ(package.mediaEntries(),
              (std::vector<std::u16string>{u"ppt/media/image3.png", u"ppt/media/image12.jpeg", u"ppt/media/picture.emf"}));
    EXPECT_TRUE(package.mediaNameInUse(u"image3.png"));
    // Any substring of a listed name counts as in use: "age12" is found inside
    // "ppt/media/image12.jpeg".
    EXPECT_TRUE(package.mediaNameInUse(u"age12"));
    EXPECT_FALSE(package.mediaNameInUse(u"Image3.png"));  // case-sensitive
    // The counter goes up before it is used, and each call takes a number: 12 gives image13, then
    // image14.
    EXPECT_EQ(package.nextImageBaseName(), u"image13");
    EXPECT_EQ(package.nextImageBaseName(), u"image14");

    // Read once; later calls reset the counter from the list.
    zip.put(u"ppt/media/image40.png", "x");
    // The new image40 is not seen, since the zip is not listed again, and the counter falls back
    // from 14 to 12.
    EXPECT_EQ(package.listMediaEntries(zip), 12);
    EXPECT_EQ(zip.calls("list").size(), 1u);

    // The stale name shows that the output vector is replaced, not added to.
    std::vector<std::u16string> charts{u"stale"};
    listChartParts(zip, charts);
    EXPECT_EQ(charts, (std::vector<std::u16string>{u"ppt/charts/chart1.xml"}));
}

TEST_F(SaveOperationsTest, NewMediaNamesNeverCollide) {
    for (const char16_t* name : {u"ppt/media/image1.png", u"ppt/media/image2.png", u"ppt/media/image2.jpeg",
                                 u"ppt/media/image5.png", u"ppt/media/image5.gif", u"ppt/media/IMAGE6.JPEG",
                                 u"ppt/media/image6.png", u"ppt/media/image10.tiff", u"image7.bmp"})
        zip.put(name, "x");
    // The highest number is that of image10.tiff, so the first fresh name will be image11.
    ASSERT_EQ(package.listMediaEntries(zip), 10);

    struct Case {
        const char16_t* media;
        std::int32_t kind;
        const char16_t* newName;
        const char16_t* update;
    };
    // The rows run in order and share one counter. When the old name with the new extension is
    // free, as for image1, the base stays and the update is just ".jpeg". When it is taken, as
    // image2.jpeg is, a new base is drawn and the update holds the whole file name. The three
    // clashes draw 11, 12 and 13 in turn.
    const Case cases[] = {
        {u"ppt/media/image1.png", IOptimizableImage::kJPEG, u"ppt/media/image1.jpeg", u".jpeg"},
        {u"ppt/media/image2.png", IOptimizableImage::kJPEG, u"ppt/media/image11.jpeg", u"image11.jpeg"},
        // Two parts that differ only in extension and both become JPEG.
        {u"ppt/media/image5.png", IOptimizableImage::kJPEG, u"ppt/media/image5.jpeg", u".jpeg"},
        {u"ppt/media/image5.gif", IOptimizableImage::kJPEG, u"ppt/media/image12.jpeg", u"image12.jpeg"},
        // The archive's look-ups ignore case.
        {u"ppt/media/image6.png", IOptimizableImage::kJPEG, u"ppt/media/image13.jpeg", u"image13.jpeg"},
        {u"ppt/media/image10.tiff", IOptimizableImage::kPNG, u"ppt/media/image10.png", u".png"},
        {u"image7.bmp", IOptimizableImage::kPNG, u"image7.png", u".png"},
        // Asked again: the first answer, without a new number.
        {u"ppt/media/image2.png", IOptimizableImage::kJPEG, u"ppt/media/image11.jpeg", u"image11.jpeg"},
    };
    for (const auto& c : cases) {
        const MediaRename& rename = package.newMediaName(zip, c.media, c.kind);
        EXPECT_EQ(rename.newPartName, c.newName);
        EXPECT_EQ(rename.relationshipUpdate, c.update);
    }
    // Three clashes on top of 10 make 13; the repeated question for image2.png used no number.
    EXPECT_EQ(package.imageCounter(), 13);

    // Every chosen name can be moved to: the recording zip refuses a rename onto an existing entry.
    for (const auto& c : cases) {
        // The last row repeats image2.png, which has already been moved when its turn comes.
        if (!zip.has(c.media)) continue;
        EXPECT_NO_THROW(package.movePart(zip, {c.media, package.newMediaName(zip, c.media, c.kind).newPartName}));
    }
    // Eight rows, but seven different media names, as the repeated one shares its record.
    EXPECT_EQ(package.renameMap().size(), 7u);

    // An unrecognised kind gives no extension to build a name from, so the request fails.
    EXPECT_THROW(package.newMediaName(zip, u"ppt/media/image9.png", IOptimizableImage::kNotRecognised), Exception);
}

TEST_F(SaveOperationsTest, StorePictureWritesTheResult) {
    zip.put(u"ppt/media/image1.png", "old");
    ScriptedPicture picture("p", log);
    // Without a result file there is nothing to store, and the call throws.
    EXPECT_THROW(package.storePicture(zip, picture, u"ppt/media/image1.png"), Exception);
    picture.setResult("new bytes");
    // Drops what the failed attempt may have logged, so the comparison below covers the successful
    // call alone.
    zip.log.clear();
    package.storePicture(zip, picture, u"ppt/media/image1.png");
    EXPECT_EQ(zip.get(u"ppt/media/image1.png"), "new bytes");
    // The entry is replaced under its own name and the change is ended, but not committed:
    // storePicture leaves that to its caller.
    EXPECT_EQ(zip.log, (std::vector<std::string>{"replace ppt/media/image1.png", "endChange"}));
}

TEST_F(SaveOperationsTest, SkipSetHoldsEveryUseOfARecolouredPicture) {
    // The 99 must disappear, as the set is rebuilt from nothing even when the package has no uses.
    std::set<std::int32_t> skip{99};
    package.buildSkipSet(skip);
    EXPECT_TRUE(skip.empty());

    // Picture 0 shown three times, once recoloured; picture 1 plain; picture 2 recoloured once.
    package.pictureUses_ = {use(0), use(0, true), use(1), use(0), use(2, true)};
    package.buildSkipSet(skip);
    // The set holds positions in pictureUses_, not picture numbers. Picture 0 sits at 0, 1 and 3,
    // and one recoloured use pulls in all three; picture 2 sits at 4. Position 2 shows the plain
    // picture 1 and stays out.
    EXPECT_EQ(skip, (std::set<std::int32_t>{0, 1, 3, 4}));
}

TEST_F(SaveOperationsTest, ContentTypesOfNewExtensions) {
    zip.put(u"[Content_Types].xml", kContentTypes);
    // Unchanged names, extensions this package declares, others the list does not know: nothing.
    package.addContentTypesForRenames(zip, {{u"ppt/media/a.png", u".jpeg", false},
                                            {u"ppt/media/b.gif", u".png", true},
                                            {u"ppt/media/c.png", u".bmp", true},
                                            {u"ppt/media/d.png", u".JPEG", true}});
    // .JPEG adds nothing here although .jpeg does below, so the extension is matched with its
    // case. With nothing to add, the part is not written at all.
    EXPECT_TRUE(zip.calls("replace").empty());

    package.addContentTypesForRenames(zip, {{u"ppt/media/a.png", u".jpeg", true},
                                            {u"ppt/media/b.png", u".jpeg", true},
                                            {u"ppt/media/c.png", u".emf", true},
                                            {u"ppt/media/d.png", u".tiff", true}});
    // Four renames bring three new extensions, written in one go.
    EXPECT_EQ(zip.calls("replace").size(), 1u);
    const std::string& types = zip.get(u"[Content_Types].xml");
    auto count = [&types](const std::string& text) {
        std::size_t n = 0;
        for (auto at = types.find(text); at != std::string::npos; at = types.find(text, at + 1)) ++n;
        return n;
    };
    // Two renames to .jpeg share one declaration; a second Default for the same extension would
    // break the content types part.
    EXPECT_EQ(count("Extension=\"jpeg\""), 1u);
    EXPECT_EQ(count("Extension=\"emf\""), 1u);
    EXPECT_EQ(count("Extension=\"tiff\""), 1u);
    EXPECT_EQ(count("Extension=\"png\""), 1u);
    // gif was just the old extension of a renamed part, and old extensions are not added.
    EXPECT_EQ(count("Extension=\"gif\""), 0u);
}

TEST_F(SaveOperationsTest, ChartWorkbooksAreFoundAndRemoved) {
    const std::string data = "<c:externalData r:id=\"rId2\"/>";
    zip.put(u"ppt/charts/chart1.xml", chart(data));
    // The target is relative to the chart's folder, so from ppt/charts it leads to
    // ppt/embeddings/Sheet1.XLSX. The capitals show that the extension is matched without case.
    zip.put(u"ppt/charts/_rels/chart1.xml.rels", rels(rel("rId2", "package", "../embeddings/Sheet1.XLSX")));
    zip.put(u"ppt/charts/chart2.xml", chart(data));  // binary workbook
    zip.put(u"ppt/charts/_rels/chart2.xml.rels", rels(rel("rId2", "oleObject", "../embeddings/Sheet2.xls")));
    zip.put(u"ppt/charts/chart3.xml", chart(""));  // no embedded data
    zip.put(u"ppt/charts/chart4.xml", chart(data));  // no relationships part
    zip.put(u"ppt/charts/chart5.xml", chart(data + data));  // two: neither counts
    zip.put(u"ppt/charts/_rels/chart5.xml.rels", rels(rel("rId2", "package", "../embeddings/Sheet5.xlsx")));
    zip.put(u"ppt/charts/chart6.xml", chart("<c:externalData r:id=\"rId9\"/>"));  // dangling id
    zip.put(u"ppt/charts/_rels/chart6.xml.rels", rels(""));
    zip.put(u"ppt/embeddings/Sheet1.XLSX", "workbook");

    package.collectChartWorkbooks(zip, package.chartWorkbooks_);
    // Of the six charts, chart1 alone has a single c:externalData whose id leads to an .xlsx
    // package.
    ASSERT_EQ(package.chartWorkbooks_.size(), 1u);
    const ChartWorkbook& found = package.chartWorkbooks_[0];
    EXPECT_EQ(found.chartPartName, u"ppt/charts/chart1.xml");
    EXPECT_EQ(found.relsPartName, u"ppt/charts/_rels/chart1.xml.rels");
    EXPECT_EQ(found.relationshipId, u"rId2");
    EXPECT_EQ(found.workbookPartName, u"ppt/embeddings/Sheet1.XLSX");
    // A chart workbook counts as an embedded object even though both object lists are empty.
    EXPECT_TRUE(package.embeddedObjectsRemain());

    // Finding workbooks does not set the flag; removing them does.
    EXPECT_FALSE(package.hasFlattenedObjects());
    package.removeChartWorkbooks(zip);
    EXPECT_TRUE(package.hasFlattenedObjects());
    EXPECT_FALSE(zip.has(u"ppt/embeddings/Sheet1.XLSX"));
    const std::string& relsText = zip.get(u"ppt/charts/_rels/chart1.xml.rels");
    // The workbook part is gone, but its relationship stays and points outside the package at
    // "NULL", so the chart's rId2 still has an entry and no longer names a deleted part.
    EXPECT_NE(relsText.find("Target=\"NULL\""), std::string::npos);
    EXPECT_NE(relsText.find("TargetMode=\"External\""), std::string::npos);
}

TEST_F(SaveOperationsTest, EmbeddedObjectsRemain) {
    auto record = [](bool keep, bool icon) {
        EmbeddedObjectRecord r;
        r.keepAsObject = keep;
        r.shownAsIcon = icon;
        return r;
    };
    struct Case {
        std::vector<EmbeddedObjectRecord> first, second;
        bool chart;
        bool expected;
    };
    // An object remains when it is neither kept as an object nor shown as an icon. One such record
    // in either list is enough, and so is a chart workbook by itself.
    const Case cases[] = {
        {{}, {}, false, false},
        {{record(false, false)}, {}, false, true},
        {{record(true, false), record(false, true)}, {}, false, false},
        {{record(true, false)}, {record(false, false)}, false, true},
        {{record(false, true)}, {}, true, true},
        {{}, {}, true, true},
    };
    for (const auto& c : cases) {
        package.objects_ = c.first;
        package.secondObjects_ = c.second;
        package.chartWorkbooks_.clear();
        // An empty record will do, since its presence is what counts.
        if (c.chart) package.chartWorkbooks_.push_back({});
        // The pointer difference is the row's index, printed on failure; it needs c to be a
        // reference into the array.
        EXPECT_EQ(package.embeddedObjectsRemain(), c.expected) << (&c - cases);
    }
}

TEST_F(SaveOperationsTest, PartQueries) {
    zip.put(u"ppt/slides/_rels/slide1.xml.rels", rels(rel("rId1", "image", "../media/image1.png")));
    zip.put(u"ppt/slides/_rels/slide2.xml.rels", rels(""));
    // The argument is the name of the .rels part itself, not of the slide it belongs to. A .rels
    // part without entries counts as having none.
    EXPECT_TRUE(partHasRelationships(zip, u"ppt/slides/_rels/slide1.xml.rels"));
    EXPECT_FALSE(partHasRelationships(zip, u"ppt/slides/_rels/slide2.xml.rels"));

    const std::string vmlHead = "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">";
    zip.put(u"ppt/drawings/vmlDrawing1.vml", vmlHead + "<o:shapelayout/><v:shapetype id=\"t75\"/><v:shape id=\"s1\"/></xml>");
    zip.put(u"ppt/drawings/vmlDrawing2.vml", vmlHead + "<v:shapetype id=\"t75\"/><shape/></xml>");
    EXPECT_TRUE(vmlDrawingHasShapes(zip, u"ppt/drawings/vmlDrawing1.vml"));
    // A v:shapetype is a template rather than a shape, and the plain shape element has no prefix,
    // so it lies outside the VML namespace.
    EXPECT_FALSE(vmlDrawingHasShapes(zip, u"ppt/drawings/vmlDrawing2.vml"));

    PictureUse u;
    u.mediaPartName = u"ppt/media/image1.png";
    zip.put(u.mediaPartName, std::string("\x89PNG\r\n", 6));
    // The type comes from the first bytes of the entry, and is remembered in u.
    EXPECT_EQ(pictureTypeOf(u, zip), 2);
    zip.put(u.mediaPartName, "\xFF\xD8\xFF\xE0");  // kept, not sniffed again
    // The entry now starts like a JPEG, yet the answer stays 2 because u already holds it.
    EXPECT_EQ(pictureTypeOf(u, zip), 2);
    PictureUse none;
    // A use without a media part name gets 1, with no entry to read.
    EXPECT_EQ(pictureTypeOf(none, zip), 1);
}

TEST(PackageConstruction, NewerOfficeIsRefusedUnlessAllowed) {
    trmtest::TempDir dir;
    const auto source = (dir / "new.pptx").u16string();
    writeZip(source, {{"docProps/app.xml", appProperties("17.0000")}});
    std::vector<std::string> log;
    FakeSettings settings;
    FakeProgress progress;
    // AppVersion 17 is refused during construction, before any load. The next line opens the same
    // file with new versions allowed.
    EXPECT_THROW(TestPackage(source, u"out", settings, progress, false, false, "p", log), NewVersionException);
    EXPECT_NO_THROW(TestPackage(source, u"out", settings, progress, true, false, "p", log));

    // Written over the same path, so the version is the one difference: 16 passes even with new
    // versions refused.
    writeZip(source, {{"docProps/app.xml", appProperties("16.0000")}});
    TestPackage package(source, u"out", settings, progress, false, false, "p", log);
    EXPECT_FALSE(package.isEncryptedPackage());
}

TEST(PictureFactory, MakesPicturesOverTheSourceFile) {
    auto source = std::make_shared<TempFile>();
    trmtest::writeFile(std::filesystem::path(source->getPath()), "not a picture at all");
    OptimizableImageFactory factory;
    // The factory returns a plain pointer that the caller must own.
    std::unique_ptr<IOptimizableImage> picture(factory.create(IOptimizableImage::kNotRecognised, source, false));
    EXPECT_EQ(picture->getSourceFile(), source);
    // The text written above is 20 bytes long, so the size is that of the source file.
    EXPECT_EQ(picture->getSourceSize(), 20);

    FakeSettings settings;
    FakeProgress progress;
    picture->addPlacement({}, {0, 0, 1, 1});
    // True says the run was not cancelled; whether it gained anything is a separate question,
    // asked below.
    EXPECT_TRUE(picture->optimize(settings, progress, nullptr));
    EXPECT_FALSE(picture->isImproved());  // an unknown kind is left alone
}

} // namespace
