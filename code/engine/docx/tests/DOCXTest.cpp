/*
 * Builds small Word packages in memory, zips them into a temporary folder and drives DOCX over
 * them, then reads the saved package back to compare entry names, relationship targets and content
 * types. The fixture supplies numbered input and output paths, one settings object for both
 * package kinds, and a helper that runs load, optimize and save in that order. Tests that need set
 * picture outcomes build DOCX themselves, because the picture factory has to be in place before
 * load creates the pictures. Refusal tests stop at load and compare the detail of the exception.
 */
#include "engine/docx/DOCX.h"

#include <gtest/gtest.h>

#include "DocumentFixtures.h"
#include "OfficeTestSupport.h"
#include "TestPackage.h"
#include "WorkbookFixtures.h"
#include "engine/xlsx/XLSX.h"
#include "engine/xml/XMLExceptions.h"
#include "engine/zip/ExpansionBudget.h"

namespace {

namespace fs = std::filesystem;

// The map holds the address of settings, so a test may change a setting between runs without
// rebuilding the map. Both package kinds point at that one object, which makes the change visible
// through the workbook entry too.
class DOCXTest : public ::testing::Test {
protected:
    void SetUp() override {
        map = {{package_kind::kDocument, &settings}, {package_kind::kWorkbook, &settings}};
        registerWorkbookDriver();
    }
    // The registration is made through free functions rather than held by the fixture, so the
    // workbook builder is replaced by an empty one after each test to keep it from reaching the
    // next.
    void TearDown() override { registerPackageBuilder(package_kind::kWorkbook, {}); }

    // Raises the counter before using it, so the first package is in1.docx and a second call in
    // the same test does not overwrite it. The counter keeps its value afterwards, and run relies
    // on that for the output name.
    fs::path write(const wd::Entries& entries) {
        const auto path = dir / ("in" + std::to_string(++written) + ".docx");
        writeZip(path, entries);
        return path;
    }
    // Loads, optimises and saves; the output path is returned.
    fs::path run(const fs::path& source, std::unique_ptr<DOCX>* keep = nullptr) {
        // Takes the number of the latest write, so in2.docx becomes out2.docx. Two runs without a
        // write between them would use the same output path.
        const auto out = dir / ("out" + std::to_string(written) + ".docx");
        auto docx = std::make_unique<DOCX>(source.u16string(), out.u16string(), package_kind::kDocument, map, progress,
                                           false);
        docx->load();
        // A failed expectation does not end the helper, so save still runs and the later checks of
        // the caller still have their say.
        EXPECT_TRUE(docx->optimize(settings, progress));
        docx->save();
        // Handed over only after save, so the caller's questions about pictures and objects are
        // answered by the state after the whole run. Without keep, the DOCX is destroyed on
        // return.
        if (keep) *keep = std::move(docx);
        return out;
    }

    trmtest::TempDir dir;
    FakeSettings settings;
    FakeProgress progress;
    SettingsMap map;
    int written = 0;
};

// 72 points are one inch, the same size as wd::drawing(id, 1, 1). At that size the 400 pixel wide
// noise picture has 400 pixels to the inch, which leaves the optimiser room to resample it.
const std::string kInch = "width:72pt;height:72pt";

// The body and the header show image1 and image3; the header recolours image3. The footer shows
// image2 through VML, and an object in the body has image4 as its preview.
wd::Entries pictureDocument() {
    // The body refers only to rId1, rId2 and rId6. The preview rId4 is named inside the object's
    // markup, while the header and footer hang on their relationships alone, as the section
    // properties of the fixture are empty.
    auto entries = wd::package(
        wd::drawing("rId1", 1, 1) + wd::drawing("rId2", 1, 1) + wd::object("rId6", "rId4", kInch),
        wd::rel("rId1", "image", "media/image1.png") + wd::rel("rId2", "image", "media/image3.png") +
            wd::rel("rId4", "image", "media/image4.png") + wd::rel("rId6", "oleObject", "embeddings/oleObject1.bin") +
            wd::rel("rId10", "header", "header1.xml") + wd::rel("rId11", "footer", "footer1.xml"));
    entries.emplace_back("word/header1.xml",
                         wd::header(wd::drawing("rId7", 1, 1) + wd::drawing("rId8", 1, 1, "", "<a:clrChange/>")));
    entries.emplace_back("word/_rels/header1.xml.rels", wd::rels(wd::rel("rId7", "image", "media/image1.png") +
                                                                 wd::rel("rId8", "image", "media/image3.png")));
    // Relationship ids count within their own part: rId1 is image2.png here but image1.png in the
    // body. A lookup in the wrong relationships part would therefore find an existing but
    // different picture.
    entries.emplace_back("word/footer1.xml", wd::header(wd::pict(kInch, wd::imagedata("rId1")), "ftr"));
    entries.emplace_back("word/_rels/footer1.xml.rels", wd::rels(wd::rel("rId1", "image", "media/image2.png")));
    // The four entries have identical bytes, so only their part names tell them apart. The
    // expected count of four pictures thus also shows that equal content is not merged.
    for (const char* name : {"word/media/image1.png", "word/media/image2.png", "word/media/image3.png",
                             "word/media/image4.png"})
        entries.emplace_back(name, noisyPng());
    entries.emplace_back("word/embeddings/oleObject1.bin", "ole");
    return entries;
}

TEST_F(DOCXTest, PicturesOfBodyHeaderAndFooterAndObjectPreviews) {
    const auto entries = pictureDocument();
    std::unique_ptr<DOCX> docx;
    const auto out = run(write(entries), &docx);
    EXPECT_EQ(docx->headerPartNames(), (std::vector<std::u16string>{u"word/header1.xml"}));
    EXPECT_EQ(docx->footerPartNames(), (std::vector<std::u16string>{u"word/footer1.xml"}));
    // The parts show pictures six times: three in the body, two in the header and one in the
    // footer. Image1 and image3 are each shown twice but counted once, which leaves four.
    EXPECT_EQ(docx->pictureCount(), 4);
    EXPECT_TRUE(docx->hasEmbeddedObjects());
    EXPECT_FALSE(docx->hasFlattenedObjects());
    EXPECT_FALSE(docx->flattening());

    // Names listed here come back with their text. Other entries come back with an empty string,
    // so their presence can be tested but not their content.
    const auto written = readPackage(out, {"word/_rels/document.xml.rels", "word/_rels/header1.xml.rels",
                                           "word/_rels/footer1.xml.rels", "[Content_Types].xml", "word/document.xml"});
    auto has = [&](const std::string& name) { return written.count(name) == 1; };
    // Shown in body and header: stored once, both relationships follow it.
    EXPECT_TRUE(has("word/media/image1.jpeg"));
    EXPECT_FALSE(has("word/media/image1.png"));
    EXPECT_TRUE(contains(written.at("word/_rels/document.xml.rels"), "Id=\"rId1\" Target=\"media/image1.jpeg\""));
    EXPECT_TRUE(contains(written.at("word/_rels/header1.xml.rels"), "Id=\"rId7\" Target=\"media/image1.jpeg\""));
    EXPECT_TRUE(contains(written.at("word/_rels/footer1.xml.rels"), "media/image2.jpeg"));
    // Recoloured in the header: left alone in every part.
    EXPECT_TRUE(has("word/media/image3.png"));
    EXPECT_TRUE(contains(written.at("word/_rels/document.xml.rels"), "media/image3.png"));
    // The object stays an object; its preview is optimised.
    EXPECT_TRUE(contains(written.at("word/_rels/document.xml.rels"), "media/image4.jpeg"));
    EXPECT_TRUE(contains(written.at("word/document.xml"), "<w:object>"));
    // The fixture declares no default for jpeg, so this one must have been added on saving;
    // without it the renamed pictures would have no content type.
    EXPECT_TRUE(contains(written.at("[Content_Types].xml"), "Extension=\"jpeg\""));
    EXPECT_EQ(checkOutput(out), "");
}

// A chart whose data is an embedded workbook.
wd::Entries chartDocument() {
    // The body is empty and never mentions rId5, so the chart can be found only by following the
    // document's relationships.
    auto entries = wd::package("", wd::rel("rId5", "chart", "charts/chart1.xml"));
    entries.emplace_back("word/charts/chart1.xml",
                         wd::kXml +
                             "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:chart/>"
                             "<c:externalData r:id=\"rId1\"/></c:chartSpace>");
    // The target is relative to the folder of the chart part: from word/charts, ../embeddings
    // leads to word/embeddings. The rId1 in c:externalData is resolved here, not in the document's
    // relationships.
    entries.emplace_back("word/charts/_rels/chart1.xml.rels",
                         wd::rels(wd::rel("rId1", "package", "../embeddings/Microsoft_Excel_Worksheet.xlsx")));
    // These bytes are no zip archive, yet the test expects loading and saving to succeed in both
    // modes, so opening a chart's workbook as a nested package would break it.
    entries.emplace_back("word/embeddings/Microsoft_Excel_Worksheet.xlsx", "chart data");
    const std::string types = "</Types>";
    // Entry 0 is the content types part because wd::package puts it first. The override goes just
    // before the closing tag and carries the part name, which lets the test see whether it
    // disappears together with the part.
    entries[0].second.insert(entries[0].second.rfind(types),
                             "<Override PartName=\"/word/embeddings/Microsoft_Excel_Worksheet.xlsx\" "
                             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet\"/>");
    return entries;
}

TEST_F(DOCXTest, ChartWorkbooksGoOnlyWhenObjectsAreFlattened) {
    for (const bool flatten : {true, false}) {
        SCOPED_TRACE(flatten);
        // Set before run constructs the DOCX, since the choice has to be known by the time the
        // package is loaded and optimised. Each round writes a new numbered input, so the modes do
        // not share files.
        settings.flatten = flatten;
        std::unique_ptr<DOCX> docx;
        const auto out = run(write(chartDocument()), &docx);
        ASSERT_EQ(docx->chartWorkbooks().size(), 1u);
        EXPECT_TRUE(docx->hasEmbeddedObjects());
        EXPECT_EQ(docx->hasFlattenedObjects(), flatten);
        const auto written = readPackage(out, {"word/charts/_rels/chart1.xml.rels", "[Content_Types].xml"});
        // With flattening, three things must change together: the entry goes, its override goes,
        // and the chart's relationship gets the target NULL. A leftover override or target would
        // name a part that is no longer there.
        EXPECT_EQ(written.count("word/embeddings/Microsoft_Excel_Worksheet.xlsx"), flatten ? 0u : 1u);
        EXPECT_EQ(contains(written.at("[Content_Types].xml"), "Microsoft_Excel_Worksheet.xlsx"), !flatten);
        EXPECT_EQ(contains(written.at("word/charts/_rels/chart1.xml.rels"), "Target=\"NULL\""), flatten);
        EXPECT_EQ(checkOutput(out), "");
    }
}

TEST_F(DOCXTest, EmbeddedWorkbookIsOptimisedAsAPackage) {
    // The picture is reached over three steps: sheet1 names drawing1, drawing1 names image1, and
    // each target is relative to the folder of the part that holds it. A break in this chain would
    // leave the inner picture unoptimised.
    auto workbook = wb::package({"<drawing r:id=\"rId1\"/>"});
    workbook.emplace_back("xl/worksheets/_rels/sheet1.xml.rels", wb::rels(wb::rel("rId1", "drawing", "../drawings/drawing1.xml")));
    workbook.emplace_back("xl/drawings/drawing1.xml", wb::drawing(wb::anchor(wb::pic("rId1", wb::xfrm(0, 0, 1, 1)))));
    workbook.emplace_back("xl/drawings/_rels/drawing1.xml.rels", wb::rels(wb::rel("rId1", "image", "../media/image1.png")));
    workbook.emplace_back("xl/media/image1.png", noisyPng());
    // Zipped to disk first and read back as bytes further down, because an entry of the outer
    // package is given as a string.
    writeZip(dir / "embedded.xlsx", workbook);

    auto entries = wd::package(wd::object("rId7", "rId5", kInch, " ProgID=\"Excel.Sheet.12\""),
                               wd::rel("rId5", "image", "media/image1.emf") +
                                   wd::rel("rId7", "package", "embeddings/Sheet1.xlsx"));
    entries.emplace_back("word/media/image1.emf", kEmfBytes);
    entries.emplace_back("word/embeddings/Sheet1.xlsx", trmtest::readFile(dir / "embedded.xlsx"));
    std::unique_ptr<DOCX> docx;
    const auto out = run(write(entries), &docx);
    EXPECT_EQ(docx->nestedPackageCount(), 1);
    ASSERT_EQ(docx->objects().size(), 1u);
    EXPECT_TRUE(docx->objects()[0].keepAsObject);
    // Kept as an object, the embedded workbook does not count as an object a user sees.
    EXPECT_FALSE(docx->hasEmbeddedObjects());

    // The inner package is opened from memory, since readPackage takes a path and sees the
    // workbook only as one entry. Printing the whole media listing also proves that image1.png is
    // gone, not merely that a JPEG was added.
    const auto extract = trmtest::run({trmtest::python(), "-c",
                                       "import sys, zipfile, io\n"
                                       "outer = zipfile.ZipFile(sys.argv[1])\n"
                                       "inner = zipfile.ZipFile(io.BytesIO(outer.read('word/embeddings/Sheet1.xlsx')))\n"
                                       "print(' '.join(sorted(n for n in inner.namelist() if '/media/' in n)))",
                                       out.string()});
    EXPECT_EQ(extract.output, "xl/media/image1.jpeg\n");
    EXPECT_EQ(checkOutput(out), "");
}

// The drawing and the object preview show the same part through two pictures. The first writes
// it as a smaller PNG; the second, turned into a JPEG, must then point at what was written.
TEST_F(DOCXTest, MediaPartSharedByTwoPicturesIsWrittenOnce) {
    for (const bool jpegFirst : {false, true}) {
        SCOPED_TRACE(jpegFirst);
        // Two relationships, rId1 for the drawing and rId5 for the preview, have the same target,
        // so the part is reached under two ids within one relationships part.
        auto entries = wd::package(wd::drawing("rId1", 1, 1) + wd::object("rId6", "rId5", kInch),
                                   wd::rel("rId1", "image", "media/image1.png") + wd::rel("rId5", "image", "media/image1.png") +
                                       wd::rel("rId6", "oleObject", "embeddings/oleObject1.bin"));
        entries.emplace_back("word/media/image1.png", kPngBytes);
        entries.emplace_back("word/embeddings/oleObject1.bin", "ole");
        OutcomeFactory factory;
        factory.outcomes = {{2, "smaller png"}, {3, "jpeg"}};
        // Outcomes are dealt out in creation order, so swapping them decides which picture gets
        // the JPEG. The part keeps the name image1.png in the first round and becomes image1.jpeg
        // in the second.
        if (jpegFirst) std::swap(factory.outcomes[0], factory.outcomes[1]);

        const auto source = write(entries);
        const auto out = dir / ("shared" + std::to_string(jpegFirst) + ".docx");
        DOCX docx(source.u16string(), out.u16string(), package_kind::kDocument, map, progress, false);
        // Must come before load, which creates the pictures: the count of made pictures is checked
        // right after it, before optimize has run.
        docx.setPictureFactory(&factory);
        docx.load();
        // One part, but two pictures. Were they merged into one, the second outcome would never be
        // used and the test would no longer cover the conflict.
        ASSERT_EQ(factory.made, 2u);
        ASSERT_TRUE(docx.optimize(settings, progress));
        docx.save();

        // The first picture's outcome decides both name and bytes. The second outcome must leave
        // no trace, even when it has another kind.
        const std::string media = jpegFirst ? "word/media/image1.jpeg" : "word/media/image1.png";
        const auto written = readPackage(out, {"word/_rels/document.xml.rels", media});
        EXPECT_EQ(written.at(media), jpegFirst ? "jpeg" : "smaller png");
        const std::string& rels = written.at("word/_rels/document.xml.rels");
        // Both relationships point at the one entry.
        const std::string target = "Target=\"media/" + fs::path(media).filename().string() + "\"";
        std::size_t count = 0;
        // Moves on by one character after each hit, so every occurrence is counted. A count of 1
        // would mean that one relationship still names a part under its other extension.
        for (std::size_t at = rels.find(target); at != std::string::npos; at = rels.find(target, at + 1)) ++count;
        EXPECT_EQ(count, 2u) << rels;
        EXPECT_EQ(checkOutput(out), "");
    }
}

// A picture part beside the part that shows it (Target="image1.png") turns JPEG while the name
// image1.jpeg is taken: the relationship must name the part written under the next free name.
TEST_F(DOCXTest, PictureBesideItsPartFollowsItsNewName) {
    // The target has no folder, so it resolves to word/image1.png beside document.xml rather than
    // to word/media.
    auto entries = wd::package(wd::drawing("rId1", 1, 1), wd::rel("rId1", "image", "image1.png"));
    entries.emplace_back("word/image1.png", kPngBytes);
    // The taken name lies in word/media while the picture lies in word. The expected result is
    // still image2.jpeg, so the number 1 is passed over although the folders differ.
    entries.emplace_back("word/media/image1.jpeg", "taken");
    OutcomeFactory factory;
    factory.outcomes = {{3, "jpeg"}};
    const auto source = write(entries);
    const auto out = dir / "beside.docx";
    DOCX docx(source.u16string(), out.u16string(), package_kind::kDocument, map, progress, false);
    docx.setPictureFactory(&factory);
    docx.load();
    ASSERT_TRUE(docx.optimize(settings, progress));
    docx.save();

    const auto written = readPackage(out, {"word/_rels/document.xml.rels", "word/image2.jpeg"});
    EXPECT_EQ(written.count("word/image1.png"), 0u);
    EXPECT_EQ(written.at("word/image2.jpeg"), "jpeg");
    EXPECT_TRUE(contains(written.at("word/_rels/document.xml.rels"), "Id=\"rId1\" Target=\"image2.jpeg\""))
        << written.at("word/_rels/document.xml.rels");
    EXPECT_EQ(checkOutput(out), "");
}

// A preview and an embedded package whose parts are missing are skipped, as in presentations; the
// rest of the document is optimised.
TEST_F(DOCXTest, ObjectsWhosePartsAreMissingAreSkipped) {
    // The two objects lack different things: rId6 has its data but its preview gone.png is absent,
    // while rId7 has its preview but its package Gone.xlsx is absent.
    auto entries = wd::package(wd::drawing("rId1", 1, 1) + wd::object("rId6", "rId4", kInch) +
                                   wd::object("rId7", "rId5", kInch, " ProgID=\"Excel.Sheet.12\""),
                               wd::rel("rId1", "image", "media/image1.png") + wd::rel("rId4", "image", "media/gone.png") +
                                   wd::rel("rId5", "image", "media/image2.emf") +
                                   wd::rel("rId6", "oleObject", "embeddings/oleObject1.bin") +
                                   wd::rel("rId7", "package", "embeddings/Gone.xlsx"));
    entries.emplace_back("word/media/image1.png", noisyPng());
    entries.emplace_back("word/media/image2.emf", kEmfBytes);
    entries.emplace_back("word/embeddings/oleObject1.bin", "ole");
    std::unique_ptr<DOCX> docx;
    const auto out = run(write(entries), &docx);
    EXPECT_EQ(docx->nestedPackageCount(), 0);
    // The object without a preview part is not recorded at all. The one without its package stays
    // in the list, which the preview name below confirms, but adds nothing to the nested packages.
    ASSERT_EQ(docx->objects().size(), 1u);
    EXPECT_EQ(docx->objects()[0].preview.mediaPartName, u"word/media/image2.emf");
    EXPECT_EQ(readPackage(out).count("word/media/image1.jpeg"), 1u);
}

TEST_F(DOCXTest, PackagesWithoutTheUsualParts) {
    // No relationships part for the document: nothing to optimise, the output is written.
    auto bare = wd::package(wd::drawing("rId1", 1, 1), "");
    // Drops word/_rels/document.xml.rels, which wd::package puts last. The body still names rId1,
    // so the drawing is there but its picture cannot be resolved.
    bare.pop_back();
    std::unique_ptr<DOCX> docx;
    const auto out = run(write(bare), &docx);
    EXPECT_EQ(docx->pictureCount(), 0);
    EXPECT_TRUE(docx->headerPartNames().empty());
    EXPECT_TRUE(fs::exists(out));

    auto noDocument = wd::package("", "");
    // Entry 1 is _rels/.rels. An empty list there leaves the package without a relationship to its
    // main document, although word/document.xml is still in the zip.
    noDocument[1].second = wd::rels("");
    DOCX orphan(write(noDocument).u16string(), (dir / "x.docx").u16string(), package_kind::kDocument, map, progress,
                false);
    EXPECT_THROW(orphan.load(), ZipException);

    // No load is called here: the constructor itself has to throw when the map has no settings for
    // its own package kind.
    SettingsMap noDocumentSettings{{package_kind::kWorkbook, &settings}};
    EXPECT_THROW(DOCX(u"/nonexistent.docx", u"/out.docx", package_kind::kDocument, noDocumentSettings, progress, true),
                 std::out_of_range);
}

// The refusal's detail, or a note of what happened instead.
template <class E> std::u16string refusalOnLoad(DOCX& docx) {
    try {
        docx.load();
    } catch (const E& e) {
        return e.getDetail() ? e.getDetail()->getDescription() : u"";
    } catch (const Exception& e) {
        return u"other: " + e.getMessage();
    }
    return u"loaded";
}

// Hand-made hostile packages end at load with the reason; nothing is written.
TEST_F(DOCXTest, HostilePackagesAreRefusedAtLoad) {
    const auto made = trmtest::run({trmtest::python(), (trmtest::sourceDir() / "tests/hostile/make_hostile_files.py").string(),
                                    dir.path().string(), "entity-expansion.docx", "duplicate-names.docx"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // Each call builds a new DOCX with the same output path, so the single check at the end covers
    // every case. The temporary lives until the end of the full expression, long enough for
    // refusalOnLoad to use the reference.
    const auto docx = [&](const fs::path& source) {
        return std::make_unique<DOCX>(source.u16string(), (dir / "out.docx").u16string(), package_kind::kDocument, map,
                                      progress, false);
    };
    // One 200 KB entity used 9000 times would expand to 1.8 GB.
    EXPECT_EQ(refusalOnLoad<qvXMLException>(*docx(dir / "entity-expansion.docx")), kXMLDoctypeRefused);
    EXPECT_EQ(refusalOnLoad<ZipException>(*docx(dir / "duplicate-names.docx")),
              u"[Two entries have the name word/document.xml," + (dir / "duplicate-names.docx").u16string() + u"]");

    // A picture whose headers claim 2 GiB, from a file of a few KB.
    auto pictures = pictureDocument();
    const auto bomb = write(pictures);
    // Only the claimed size changes, to one byte under 2 GiB. The three other noise pictures add a
    // little over 1 MB, so the sum lies just above 2049 MB and is reported as 2050.
    ASSERT_TRUE(trmtest::claimUncompressedSize(bomb, "word/media/image2.png", 2147483647u));
    EXPECT_EQ(refusalOnLoad<ZipExpansionTooLargeException>(*docx(bomb)),
              u"[its entries expand to 2050 MB, more than the 1024 MB left for the file," + bomb.u16string() + u"]");

    // An embedded workbook draws on the document's allowance: 600 MB outside and 600 MB inside.
    auto workbook = wb::package({""});
    workbook.emplace_back("xl/media/image1.png", "claims 600 MB");
    writeZip(dir / "embedded.xlsx", workbook);
    // The claim has to be made before the workbook is read into the outer package, because the
    // entry is a copy of the file's bytes. 600u << 20 is 600 times 1048576 bytes.
    ASSERT_TRUE(trmtest::claimUncompressedSize(dir / "embedded.xlsx", "xl/media/image1.png", 600u << 20));
    auto entries = wd::package(wd::object("rId7", "rId5", kInch, " ProgID=\"Excel.Sheet.12\""),
                               wd::rel("rId5", "image", "media/image1.emf") +
                                   wd::rel("rId7", "package", "embeddings/Sheet1.xlsx"));
    entries.emplace_back("word/media/image1.emf", "claims 600 MB");
    entries.emplace_back("word/embeddings/Sheet1.xlsx", trmtest::readFile(dir / "embedded.xlsx"));
    const auto nested = write(entries);
    ASSERT_TRUE(trmtest::claimUncompressedSize(nested, "word/media/image1.emf", 600u << 20));
    const std::u16string detail = refusalOnLoad<ZipExpansionTooLargeException>(*docx(nested));
    // Either claim alone would fit into 1024 MB. The outer 600 MB leave 424, and the workbook's
    // 600 MB plus its small parts are reported as 601. The detail names the embedded part instead
    // of a path on disk.
    EXPECT_EQ(detail, u"[its entries expand to 601 MB, more than the 424 MB left for the file,word/embeddings/Sheet1.xlsx]");
    EXPECT_FALSE(fs::exists(dir / "out.docx"));
}

} // namespace
