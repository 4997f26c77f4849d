/*
 * Writes small hand-built workbooks to a temporary folder, takes them through XLSX and checks what
 * loading recorded and what the saved package holds. Two builders make the larger inputs, one for
 * the objects of sheets and one for picture renaming; the expectations are worked out from their
 * ids, shape numbers and positions, so a builder and its test must change together. The fixture
 * supplies settings and progress and has embedded documents built as packages that log. Tests that
 * save load first, then optimise, then save.
 */
#include "engine/xlsx/XLSX.h"

#include <gtest/gtest.h>

#include "OfficeTestSupport.h"
#include "TestPackage.h"
#include "WorkbookFixtures.h"
#include "engine/picture/IOptimizableImage.h"
#include "engine/xml/XMLExceptions.h"
#include "engine/zip/ZipCompression.h"
#include "platform/os/Text.h"

namespace {

namespace fs = std::filesystem;

// Relative to the folder of the sheet that refers to it, so from xl/worksheets it names
// xl/embeddings/oleObject1.bin. Many relationships share this one part, which leaves the objects
// to be told apart by shape number and position.
const std::string kShape = "../embeddings/oleObject1.bin";

class XLSXTest : public ::testing::Test {
protected:
    // Both package kinds get the same settings object. The kind of embedded documents has to be in
    // the map as well, because the builder below looks it up with at(), which throws for a missing
    // key.
    void SetUp() override {
        map = {{package_kind::kWorkbook, &settings}, {package_kind::kDocument, &settings}};
        // Embedded documents are built as scripted packages that log their load and save.
        registerPackageBuilder(package_kind::kDocument,
                               [this](const std::u16string& source, const std::u16string& output, std::int32_t,
                                      const SettingsMap& m, qvng::IProgress& p, bool) {
                                   return std::unique_ptr<OptimizableStream>(new TestPackage(
                                       source, output, *m.at(package_kind::kDocument), p, true, true,
                                       os::utf16ToUtf8(fs::path(source).filename().u16string()).value_or("?"), log));
                               });
    }
    // The registered builder captures this fixture, and the registration outlives it. Putting an
    // empty function in its place keeps a later test from calling into a destroyed object.
    void TearDown() override { registerPackageBuilder(package_kind::kDocument, {}); }

    // A test that writes more than one workbook passes different names, since all of them go to
    // the same folder.
    fs::path write(const wb::Entries& entries, const std::string& name = "in.xlsx") {
        const auto path = dir / name;
        writeZip(path, entries);
        return path;
    }
    // Each workbook opened here has the same output path, so a test can check only the last one it
    // saved. The package is not loaded yet; the caller does that, which lets a test expect the
    // load to throw.
    std::unique_ptr<XLSX> open(const fs::path& path) {
        return std::make_unique<XLSX>(path.u16string(), (dir / "out.xlsx").u16string(), package_kind::kWorkbook, map,
                                      progress, false);
    }

    trmtest::TempDir dir;
    FakeSettings settings;
    FakeProgress progress;
    SettingsMap map;
    // Receives lines such as "load" followed by a file name from the embedded packages, in the
    // order the calls happen.
    std::vector<std::string> log;
};

// One sheet with a VML drawing, an embedded Word document and objects around it; a second sheet
// without a VML drawing.
wb::Entries objectWorkbook() {
    // The numbers at the line ends are positions in the stacking order. Each oleObject element
    // takes a number even when it is not recorded: both copies in an AlternateContent count, and
    // so does the one inside the unknown element, which is why the element after it is 8.
    // Inserting an element shifts the numbers of those after it and the expected z-orders with
    // them.
    const std::string objects =
        wb::oleObject("rId11", 1032) +                        // 0: below the document
        wb::alternateOleObject("rId3", 1025) +                 // 1, 2: the document (Fallback copy)
        wb::oleObject("rId4", 1026) +                          // 3: over the document
        wb::oleObject("rId5", 1027) +                          // 4: touches 3 only
        wb::oleObject("rId6", 1028, " dvAspect=\"DVASPECT_ICON\"") + // 5
        "<mc:AlternateContent><mc:Choice Requires=\"x14\">" +
        wb::oleObject("rId7", 1029) +                          // 6: counted, not recorded
        "</mc:Choice></mc:AlternateContent>" +
        "<other>" + wb::oleObject("rId8", 1029) + "</other>" + // 7: ignored
        "<oleObject progId=\"AcroExch.Document.DC\" shapeId=\"1029\" r:id=\"rId9\"/>" + // 8
        "<oleObject progId=\"Package2\" shapeId=\"1030\" r:id=\"rId10\"/>" +           // 9
        "<oleObject progId=\"Package\" shapeId=\"1031\" r:id=\"rId12\"/>" +            // 10
        wb::oleObject("", 1031) + wb::oleObject("rId99", 1031);                        // 11, 12: no target
    // The second sheet has no legacyDrawing element, so its objects have no shapes to take a
    // position or a preview from. Its document is still found, while its plain object is not
    // recorded.
    auto entries = wb::package(
        {"<legacyDrawing r:id=\"rId2\"/><oleObjects>" + objects + "</oleObjects>",
         "<oleObjects>" + wb::oleObject("rId1", 1025) + wb::oleObject("rId2", 1026) + "</oleObjects>"});
    entries.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
                         wb::rels(wb::rel("rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml") +
                                  wb::rel("rId3", "package", "../embeddings/Document1.docx") +
                                  wb::rel("rId4", "oleObject", kShape) + wb::rel("rId5", "oleObject", kShape) +
                                  wb::rel("rId6", "oleObject", kShape) + wb::rel("rId7", "oleObject", kShape) +
                                  wb::rel("rId8", "oleObject", kShape) + wb::rel("rId9", "oleObject", kShape) +
                                  wb::rel("rId10", "oleObject", kShape) + wb::rel("rId11", "oleObject", kShape) +
                                  wb::rel("rId12", "oleObject", kShape)));
    entries.emplace_back("xl/worksheets/_rels/sheet2.xml.rels",
                         wb::rels(wb::rel("rId1", "package", "../embeddings/Document2.docx") +
                                  wb::rel("rId2", "oleObject", kShape)));
    // Positions and sizes are in points, 72 to the inch, and the expected bounds are edges in
    // inches. Shape 1026 at 72, 72 with size 144 by 72 becomes 1, 1, 3, 2. Shapes 1028 to 1031 lie
    // far from the others, so overlap plays no part in their results.
    entries.emplace_back("xl/drawings/vmlDrawing1.vml",
                         wb::vml(wb::vmlShape(1032, 72, 72, 72, 72, "rId1") + wb::vmlShape(1025, 0, 0, 144, 144, "rId2") +
                                 wb::vmlShape(1026, 72, 72, 144, 72, "rId1", " cropleft=\"16384f\"") +
                                 wb::vmlShape(1027, 216, 72, 72, 72, "rId1") +
                                 wb::vmlShape(1028, 720, 720, 72, 72, "rId2") +
                                 wb::vmlShape(1029, 1440, 1440, 72, 72, "rId2") +
                                 wb::vmlShape(1030, 2160, 2160, 72, 72, "rId2") +
                                 wb::vmlShape(1031, 2880, 2880, 72, 72, "rId2")));
    entries.emplace_back("xl/drawings/_rels/vmlDrawing1.vml.rels",
                         wb::rels(wb::rel("rId1", "image", "../media/image1.emf") +
                                  wb::rel("rId2", "image", "../media/image2.emf")));
    entries.emplace_back("xl/media/image1.emf", kEmfBytes);
    entries.emplace_back("xl/media/image2.emf", kEmfBytes + "2");
    entries.emplace_back("xl/embeddings/oleObject1.bin", "ole");
    entries.emplace_back("xl/embeddings/Document1.docx", "first document");
    entries.emplace_back("xl/embeddings/Document2.docx", "second document");
    return entries;
}

TEST_F(XLSXTest, ObjectsOfSheets) {
    auto xlsx = open(write(objectWorkbook()));
    xlsx->load();

    const auto& objects = xlsx->objects();
    std::vector<std::int32_t> zOrders;
    for (const auto& o : objects) zOrders.push_back(o.zOrder);
    // The gaps are the elements that give no object: 1 and 2 are the document, 6 sits in a Choice
    // without a Fallback, 7 is in an unknown element, and 11 and 12 have no target.
    EXPECT_EQ(zOrders, (std::vector<std::int32_t>{0, 3, 4, 5, 8, 9, 10}));

    struct Expected {
        std::u16string shapeId;
        QVRectangle bounds;
        bool keep, icon, acrobat;
    };
    // Keeping an object depends on overlap and stacking. The document covers 0, 0, 2, 2 at
    // position 2. Shape 1032 overlaps it but lies below, so it is not kept; 1026 lies above and
    // overlaps, so it is. Shape 1027 does not reach the document, but it shares the edge x = 3
    // with 1026 and is kept through it. An icon follows from the DVASPECT_ICON attribute or from
    // the program id Package2, whereas plain Package gives none.
    const std::vector<Expected> expected{
        {u"_x0000_s1032", {1, 1, 2, 2}, false, false, false}, {u"_x0000_s1026", {1, 1, 3, 2}, true, false, false},
        {u"_x0000_s1027", {3, 1, 4, 2}, true, false, false},  {u"_x0000_s1028", {10, 10, 11, 11}, false, true, false},
        {u"_x0000_s1029", {20, 20, 21, 21}, false, false, true}, {u"_x0000_s1030", {30, 30, 31, 31}, false, true, false},
        {u"_x0000_s1031", {40, 40, 41, 41}, false, false, false}};
    ASSERT_EQ(objects.size(), expected.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(objects[i].shapeId, expected[i].shapeId);
        EXPECT_EQ(objects[i].bounds, expected[i].bounds);
        EXPECT_EQ(objects[i].keepAsObject, expected[i].keep);
        EXPECT_EQ(objects[i].shownAsIcon, expected[i].icon);
        EXPECT_EQ(objects[i].acrobat, expected[i].acrobat);
        EXPECT_EQ(objects[i].objectOwningPartName, u"xl/worksheets/sheet1.xml");
        EXPECT_EQ(objects[i].vmlPartName, u"xl/drawings/vmlDrawing1.vml");
        EXPECT_EQ(objects[i].preview.owningPartName, u"xl/drawings/vmlDrawing1.vml");
    }
    // Two preview parts, one picture each, whatever the number of objects showing them.
    EXPECT_EQ(xlsx->pictureCount(), 2);
    EXPECT_EQ(objects[0].preview.mediaPartName, u"xl/media/image1.emf");
    EXPECT_EQ(objects[0].preview.relationshipId, u"rId1");
    EXPECT_EQ(objects[1].preview.pictureIndex, objects[0].preview.pictureIndex);
    // Shapes 1032, 1026 and 1027 show image1.emf in that order, so they take placements 0, 1 and 2
    // of the one picture.
    EXPECT_EQ(objects[2].preview.placementIndex, 2);
    // The suffix f means 65536ths: 16384 / 65536 = 0.25, at the left edge only.
    EXPECT_EQ(objects[1].previewCrop, QVRectangle(0.25, 0, 0, 0));
    // Shapes 1031 and 1028 both show image2.emf.
    EXPECT_EQ(objects[6].preview.pictureIndex, objects[3].preview.pictureIndex);
    EXPECT_NE(objects[3].preview.pictureIndex, objects[0].preview.pictureIndex);

    // Embedded documents: one per sheet, the second without a VML drawing to place it.
    const auto& nested = xlsx->nestedInfos();
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_EQ(nested[0]->partName, u"xl/embeddings/Document1.docx");
    // The position of the Fallback copy counts, not that of the Choice copy at 1. Objects at 3 and
    // above are therefore over the document.
    EXPECT_EQ(nested[0]->zOrder, 2);
    EXPECT_EQ(nested[0]->sheetPartName, u"xl/worksheets/sheet1.xml");
    EXPECT_EQ(nested[0]->bounds, QVRectangle(0, 0, 2, 2));
    EXPECT_EQ(trmtest::readFile(fs::path(nested[0]->sourceFile->getPath())), "first document");
    EXPECT_EQ(nested[1]->partName, u"xl/embeddings/Document2.docx");
    // Without a shape the bounds stay those of a default rectangle; the document is loaded all the
    // same.
    EXPECT_EQ(nested[1]->bounds, QVRectangle());
    // Loading the workbook also loads its embedded documents, in sheet order. Comparing the whole
    // log shows too that each was loaded once and that none was saved.
    EXPECT_EQ(log, (std::vector<std::string>{"load " + fs::path(nested[0]->sourceFile->getPath()).filename().string(),
                                             "load " + fs::path(nested[1]->sourceFile->getPath()).filename().string()}));
    EXPECT_FALSE(xlsx->flattening());
}

// A sheet whose drawing shows one PNG twice (through two ids) and a recoloured PNG; a chartsheet
// whose drawing shows a third; an object with a PNG preview and an Acrobat document with another.
wb::Entries pictureWorkbook() {
    // The same bytes go into all five PNG parts. They still count as separate pictures, because a
    // picture is identified by its part name and not by its content.
    const std::string noisy = noisyPng();
    wb::Entries entries{{"[Content_Types].xml", wb::contentTypes()}, {"_rels/.rels", wb::rootRels()}};
    entries.emplace_back("xl/workbook.xml", wb::workbook(2));
    // Both sheet parts are called sheet1.xml and differ only in their folder, so their
    // relationships are found correctly only when the full path is used.
    entries.emplace_back("xl/_rels/workbook.xml.rels",
                         wb::rels(wb::rel("rId1", "worksheet", "worksheets/sheet1.xml") +
                                  wb::rel("rId2", "chartsheet", "chartsheets/sheet1.xml")));
    // Both objects refer to the same embedded part through rId3. Their shape numbers lead to
    // different previews: 1025 to image5.png and 1026 to image6.png. Only the program id marks the
    // second as an Acrobat document.
    entries.emplace_back("xl/worksheets/sheet1.xml",
                         wb::sheet("<drawing r:id=\"rId1\"/><legacyDrawing r:id=\"rId2\"/><oleObjects>" +
                                   wb::oleObject("rId3", 1025) +
                                   "<oleObject progId=\"Acrobat Document\" shapeId=\"1026\" r:id=\"rId3\"/>"
                                   "</oleObjects>"));
    entries.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
                         wb::rels(wb::rel("rId1", "drawing", "../drawings/drawing1.xml") +
                                  wb::rel("rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml") +
                                  wb::rel("rId3", "oleObject", kShape)));
    entries.emplace_back("xl/chartsheets/sheet1.xml",
                         wb::kXml + "<chartsheet" + wb::kSheetNs + "><drawing r:id=\"rId1\"/></chartsheet>");
    entries.emplace_back("xl/chartsheets/_rels/sheet1.xml.rels",
                         wb::rels(wb::rel("rId1", "drawing", "../drawings/drawing2.xml")));
    // The first two pictures use different ids for image1.png, so a rename has to reach two
    // relationships. The third carries a colour change, which excludes image3.png from
    // replacement.
    entries.emplace_back("xl/drawings/drawing1.xml",
                         wb::drawing(wb::anchor(wb::pic("rId1", wb::xfrm(0, 0, 1, 1))) +
                                     wb::anchor(wb::pic("rId2", wb::xfrm(2, 0, 1, 1))) +
                                     wb::anchor(wb::pic("rId3", wb::xfrm(4, 0, 1, 1), "", "<a:clrChange/>"))));
    entries.emplace_back("xl/drawings/_rels/drawing1.xml.rels",
                         wb::rels(wb::rel("rId1", "image", "../media/image1.png") +
                                  wb::rel("rId2", "image", "../media/image1.png") +
                                  wb::rel("rId3", "image", "../media/image3.png")));
    entries.emplace_back("xl/drawings/drawing2.xml", wb::drawing(wb::anchor(wb::pic("rId1", wb::xfrm(0, 0, 1, 1)))));
    entries.emplace_back("xl/drawings/_rels/drawing2.xml.rels", wb::rels(wb::rel("rId1", "image", "../media/image4.png")));
    entries.emplace_back("xl/drawings/vmlDrawing1.vml",
                         wb::vml(wb::vmlShape(1025, 0, 0, 72, 72, "rId1") + wb::vmlShape(1026, 144, 0, 72, 72, "rId2")));
    entries.emplace_back("xl/drawings/_rels/vmlDrawing1.vml.rels",
                         wb::rels(wb::rel("rId1", "image", "../media/image5.png") +
                                  wb::rel("rId2", "image", "../media/image6.png")));
    for (const char* name : {"xl/media/image1.png", "xl/media/image3.png", "xl/media/image4.png", "xl/media/image5.png",
                             "xl/media/image6.png"})
        entries.emplace_back(name, noisy);
    // Takes the name the first picture would get.
    entries.emplace_back("xl/media/image1.jpeg", "already here");
    entries.emplace_back("xl/embeddings/oleObject1.bin", "ole");
    return entries;
}

TEST_F(XLSXTest, SaveWritesImprovedPicturesUnderNewNames) {
    const auto source = write(pictureWorkbook());
    // Read before the workbook is opened, so the comparison after the save covers everything done
    // to the source in between.
    const std::string before = trmtest::readFile(source);
    auto xlsx = open(source);
    xlsx->load();
    // The chartsheet's drawing is listed as well, after the worksheet's, following the order of
    // the sheets in the workbook.
    EXPECT_EQ(xlsx->drawingPartNames(),
              (std::vector<std::u16string>{u"xl/drawings/drawing1.xml", u"xl/drawings/drawing2.xml"}));
    ASSERT_TRUE(xlsx->optimize(settings, progress));
    xlsx->save();
    EXPECT_EQ(trmtest::readFile(source), before);
    EXPECT_TRUE(xlsx->hasEmbeddedObjects());
    EXPECT_FALSE(xlsx->hasFlattenedObjects());

    const auto out = dir / "out.xlsx";
    // The contents of the entries named here are compared below. The remaining entries are tested
    // only for being present or absent.
    const auto entries = readPackage(out, {"xl/drawings/_rels/drawing1.xml.rels", "xl/drawings/_rels/drawing2.xml.rels",
                                           "xl/drawings/_rels/vmlDrawing1.vml.rels", "[Content_Types].xml",
                                           "xl/media/image1.jpeg"});
    auto has = [&](const std::string& name) { return entries.count(name) == 1; };
    // image1.jpeg is taken, so the first picture becomes image7 (after the highest number, 6).
    EXPECT_FALSE(has("xl/media/image1.png"));
    EXPECT_TRUE(has("xl/media/image7.jpeg"));
    EXPECT_EQ(entries.at("xl/media/image1.jpeg"), "already here");
    const std::string& drawing1 = entries.at("xl/drawings/_rels/drawing1.xml.rels");
    // Both relationships have to follow the rename; one left behind would point to a part that is
    // gone. The search text expects Id directly before Target, so it also depends on the order in
    // which the attributes are written.
    for (const char* id : {"rId1", "rId2"})
        EXPECT_TRUE(contains(drawing1, "Id=\"" + std::string(id) + "\" Target=\"../media/image7.jpeg\"")) << drawing1;
    EXPECT_TRUE(contains(drawing1, "Target=\"../media/image3.png\"")) << drawing1;
    EXPECT_FALSE(contains(drawing1, "image1.png")) << drawing1;
    // Recoloured: untouched.
    EXPECT_TRUE(has("xl/media/image3.png"));
    // The chartsheet's picture and the object's preview keep their names with the new extension.
    EXPECT_TRUE(has("xl/media/image4.jpeg"));
    EXPECT_TRUE(contains(entries.at("xl/drawings/_rels/drawing2.xml.rels"), "../media/image4.jpeg"));
    EXPECT_TRUE(has("xl/media/image5.jpeg"));
    EXPECT_TRUE(contains(entries.at("xl/drawings/_rels/vmlDrawing1.vml.rels"), "../media/image5.jpeg"));
    // The Acrobat document's preview stays as it was.
    EXPECT_TRUE(has("xl/media/image6.png"));
    // The package format needs a content type for each part, and the renamed pictures have an
    // extension their old names did not.
    EXPECT_TRUE(contains(entries.at("[Content_Types].xml"), "Extension=\"jpeg\""));

    EXPECT_EQ(checkOutput(out), "");
}

TEST_F(XLSXTest, WorkbookWithoutPicturesIsCopied) {
    // The second sheet has no relationships part: its drawing and object point nowhere.
    const auto entries =
        wb::package({"", "<drawing r:id=\"rId1\"/><oleObjects>" + wb::oleObject("rId2", 1025) + "</oleObjects>"});
    const auto source = write(entries);
    auto xlsx = open(source);
    xlsx->load();
    EXPECT_EQ(xlsx->pictureCount(), 0);
    EXPECT_TRUE(xlsx->drawingPartNames().empty());
    EXPECT_TRUE(xlsx->objects().empty());
    // Having nothing to improve still counts as success, and the save that follows must produce an
    // output.
    ASSERT_TRUE(xlsx->optimize(settings, progress));
    xlsx->save();
    // The sheet does contain an oleObject element, but its id resolves to nothing, so it does not
    // count as an embedded object.
    EXPECT_FALSE(xlsx->hasEmbeddedObjects());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : entries) names.push_back(name);
    const auto written = readPackage(dir / "out.xlsx", names);
    // Equal sizes rule out added entries, and the loop then finds each original entry with
    // unchanged bytes.
    ASSERT_EQ(written.size(), entries.size());
    for (const auto& [name, bytes] : entries) EXPECT_EQ(written.at(name), bytes) << name;
}

// Objects whose preview or embedded package is missing, and a VML drawing that is missing, are
// skipped as in presentations; the sheet's pictures are still optimised.
TEST_F(XLSXTest, ObjectsWhosePartsAreMissingAreSkipped) {
    // Of the four objects only shape 1027 is complete. Shape 1025 has a preview whose image is
    // absent, 1026 names a document that is absent, and the second sheet's object depends on a VML
    // drawing that is absent. The picture in the first sheet's drawing has nothing to do with them
    // and must still be converted.
    auto entries = wb::package({"<drawing r:id=\"rId1\"/><legacyDrawing r:id=\"rId2\"/><oleObjects>" +
                                    wb::oleObject("rId3", 1025) + wb::oleObject("rId4", 1026) +
                                    wb::oleObject("rId5", 1027) + "</oleObjects>",
                                "<legacyDrawing r:id=\"rId1\"/><oleObjects>" + wb::oleObject("rId2", 1025) +
                                    "</oleObjects>"});
    entries.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
                         wb::rels(wb::rel("rId1", "drawing", "../drawings/drawing1.xml") +
                                  wb::rel("rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml") +
                                  wb::rel("rId3", "oleObject", kShape) +
                                  wb::rel("rId4", "package", "../embeddings/Gone.docx") +
                                  wb::rel("rId5", "oleObject", kShape)));
    entries.emplace_back("xl/worksheets/_rels/sheet2.xml.rels",
                         wb::rels(wb::rel("rId1", "vmlDrawing", "../drawings/vmlDrawing9.vml") +
                                  wb::rel("rId2", "oleObject", kShape)));
    entries.emplace_back("xl/drawings/drawing1.xml", wb::drawing(wb::anchor(wb::pic("rId1", wb::xfrm(0, 0, 1, 1)))));
    entries.emplace_back("xl/drawings/_rels/drawing1.xml.rels", wb::rels(wb::rel("rId1", "image", "../media/image1.png")));
    entries.emplace_back("xl/drawings/vmlDrawing1.vml",
                         wb::vml(wb::vmlShape(1025, 0, 0, 72, 72, "rId1") + wb::vmlShape(1026, 0, 0, 72, 72, "rId1") +
                                 wb::vmlShape(1027, 0, 0, 72, 72, "rId2")));
    entries.emplace_back("xl/drawings/_rels/vmlDrawing1.vml.rels",
                         wb::rels(wb::rel("rId1", "image", "../media/gone.png") +
                                  wb::rel("rId2", "image", "../media/image2.emf")));
    entries.emplace_back("xl/media/image1.png", noisyPng());
    entries.emplace_back("xl/media/image2.emf", kEmfBytes);
    entries.emplace_back("xl/embeddings/oleObject1.bin", "ole");
    auto xlsx = open(write(entries));
    xlsx->load();
    EXPECT_TRUE(xlsx->nestedInfos().empty());
    ASSERT_EQ(xlsx->objects().size(), 1u);
    EXPECT_EQ(xlsx->objects()[0].shapeId, u"_x0000_s1027");
    ASSERT_TRUE(xlsx->optimize(settings, progress));
    xlsx->save();
    // The name image1.jpeg is free here, so the picture keeps its number and only the extension
    // changes.
    EXPECT_EQ(readPackage(dir / "out.xlsx").count("xl/media/image1.jpeg"), 1u);
}

TEST_F(XLSXTest, BrokenPackagesFail) {
    auto withoutWorkbook = wb::package({""});
    // Entry 1 is the package's root relationships part. Emptied, it no longer leads to a workbook,
    // although the workbook part itself is still there.
    withoutWorkbook[1].second = wb::rels("");
    EXPECT_THROW(open(write(withoutWorkbook))->load(), ZipException);

    auto missingSheet = wb::package({""});
    // Entry 4 is the first sheet. The workbook's relationships still name it, so loading fails on
    // the lookup; unlike a missing preview, a missing sheet is not skipped.
    missingSheet.erase(missingSheet.begin() + 4);
    EXPECT_THROW(open(write(missingSheet, "b.xlsx"))->load(), EntryInZipNotFoundException);

    auto badSheet = wb::package({""});
    // Neither element is closed, so the part is found and read but is not well-formed XML.
    badSheet[4].second = "<worksheet><drawing>";
    EXPECT_THROW(open(write(badSheet, "c.xlsx"))->load(), qvXMLException);

    SettingsMap noWorkbook{{package_kind::kDocument, &settings}};
    // The constructor itself throws, without a call to load: settings for the workbook's own kind
    // are required from the start. The source path does not exist, yet the error is about the
    // settings.
    EXPECT_THROW(XLSX(u"/nonexistent.xlsx", u"/out.xlsx", package_kind::kWorkbook, noWorkbook, progress, true),
                 std::out_of_range);
}

} // namespace
