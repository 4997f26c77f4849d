// The presentation driver on hand-made presentations: the slide fitted into the screen, embedded
// objects kept or flattened, and embedded presentations written back innermost first.
#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "BlipPictures.h"
#include "DrawingBytes.h"
#include "OleTestFiles.h"
#include "PresentationBytes.h"
#include "engine/errors/Exception.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/ppt/CurrentUser.h"
#include "engine/ppt/Document.h"
#include "engine/ppt/EmbeddedPPT.h"
#include "engine/ppt/PowerPointPresentation.h"
#include "engine/records/LittleEndian.h"

using namespace ppttest;
using drawingtest::Prop;

namespace {

namespace fs = std::filesystem;

// Builds small presentations with embedded objects and pictures, runs the driver on them and reads
// the output back. exEmbed, slide and store make the parts, PresentationTest::make joins them into
// a file, and optimize drives a full run. Three numberings tie the parts together: a persist id
// leads from an ExEmbed to its storage, an exObjId links a shape to its ExEmbed, and a one-based
// pib links a shape to a store entry. Results are checked by Document itself, by storageBody, or
// by a Python script that reads the file independently.
constexpr std::uint16_t kExObjList = 0x0409, kExObjListAtom = 0x040A, kExEmbed = 0x0FCC, kExOleObjAtom = 0x0FC3,
                        kCString = 0x0FBA, kExOleObjStg = 0x1011, kSlide = 0x03EE, kDrawing = 0x040C;

using Settings = drawingtest::TestSettings;
using drawingtest::QuietProgress;

std::string utf16(const std::string& text) {
    std::string out;
    for (char c : text)
        out += std::string{c, '\0'};
    return out;
}

// An ExEmbed: drawAspect, type (0 embedded, 1 linked), exObjId, persistIdRef and ProgID.
std::string exEmbed(std::uint32_t aspect, std::uint32_t type, std::uint32_t id, std::uint32_t persist,
                    const std::string& progId) {
    return container(kExEmbed, {atom(kExOleObjAtom, u32le(aspect) + u32le(type) + u32le(id) + u32le(0) +
                                                        u32le(persist) + u32le(0)),
                                atom(kCString, utf16(progId), 2)});
}

// A slide whose shapes show the store's pictures: (pib, pictureId or 0) each.
std::string slide(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& shapes) {
    std::string body;
    for (const auto& [pib, objectId] : shapes) {
        // The flag goes with the property id and marks the value as the number of a store entry,
        // counted from 1, not as picture data.
        std::vector<Prop> props{{odraw::kPib | odraw::kBlipIdFlag, pib}};
        // A shape that stands for an object carries the link in two places, this property and the
        // OLE flag of its fsp; flattening has to clear both.
        if (objectId)
            props.push_back({odraw::kPictureId, objectId});
        body += drawingtest::spContainer({drawingtest::fsp(2, objectId ? odraw::kFlagOleShape : 0),
                                          drawingtest::fopt(props),
                                          atom(odraw::kClientAnchor, u16le(0) + u16le(0) + u16le(2880) + u16le(2160))});
    }
    const std::string patriarch =
        drawingtest::group(drawingtest::rect(0, 0, 0, 0), {}, odraw::kFlagPatriarch, {});
    // The patriarch comes with an 8-byte container header whose length covers it alone. That
    // header is cut off and a new one written that counts the shapes too, since they are children
    // of the same container.
    const std::string spgr = header(0xF, 0, odraw::kSpgrContainer,
                                    static_cast<std::uint32_t>(patriarch.size() - 8 + body.size())) +
                             patriarch.substr(8) + body;
    return container(kSlide, {container(kDrawing, {container(odraw::kDgContainer, {spgr})})});
}

// Entries without pictures.
std::string store(int entries) {
    std::string fbse;
    // Entries get identifiers of their own ('a', 'b', ...) and an offset that names no place in
    // "Pictures".
    for (int i = 0; i < entries; ++i)
        fbse += storeEntry(char('a' + i), 100, 0xFFFFFFFF);
    return storeOf(fbse);
}

// Makes the form of a compressed storage: the plain size in 4 bytes, then the zlib stream.
// compressBound gives room for the worst case, and compress puts the true length into size, so the
// rest is cut off.
std::string compressed(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                       static_cast<uLong>(data.size())),
              Z_OK);
    out.resize(size);
    return u32le(static_cast<std::uint32_t>(data.size())) + out;
}

// Undoes compressed: the first 4 bytes size the buffer and the zlib data starts at byte 4. Too
// small a size or a broken stream fails the test through the result code.
std::string inflated(const std::string& body) {
    uLongf size = le::u32(reinterpret_cast<const std::uint8_t*>(body.data()));
    std::string out(size, '\0');
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(body.data() + 4), static_cast<uLong>(body.size() - 4)),
              Z_OK);
    return out;
}

class PresentationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pictures.make(); }
    static void TearDownTestSuite() { pictures.remove(); }
    static std::string picture(const std::string& name) { return pictures(name); }

    // A presentation of the given persistence objects (id 1 first), with the "Pictures" stream
    // when one is given.
    fs::path make(const Edit& objects, const std::string& name, const std::string& picturesStream = {}) {
        const Presentation p = save({objects});
        const fs::path path = dir.path() / name;
        std::vector<std::pair<std::string, std::string>> elements{
            {"Current User", currentUser(p.currentEdit, "Ann", true)}, {"PowerPoint Document", p.stream}};
        if (!picturesStream.empty())
            elements.push_back({"Pictures", picturesStream});
        oletest::makeFile(path, elements);
        return path;
    }
    std::string bytesOf(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Runs the driver as the workflow does; the holders' count.
    std::size_t optimize(const fs::path& in, const fs::path& out, const Settings& settings) {
        QuietProgress progress;
        PowerPointPresentation presentation(oletest::wide(in), oletest::wide(out), false, false);
        EXPECT_TRUE(presentation.isReadable() && !presentation.isEncrypted());
        presentation.addProgressWork(progress);
        EmbeddedPPTList holders;
        presentation.collectEmbeddedPresentations(settings, progress, holders);
        // A holder is listed before those of the presentations inside it, so going from the back
        // finishes each inner one before the one that holds it is written. The other way round,
        // the outer one would be written with the old bytes of the inner.
        for (auto it = holders.rbegin(); it != holders.rend(); ++it)
            (*it)->writeBack();
        EXPECT_TRUE(presentation.optimize(settings, progress));
        presentation.save();
        presentation.commitOutput();
        return holders.size();
    }
    // The ExOleObjStg body of the newest object with the id.
    std::string storageBody(const fs::path& file, std::uint32_t id) {
        OLEStorage storage;
        storage.open(oletest::wide(file));
        CurrentUser user(storage);
        Document document(storage);
        EXPECT_TRUE(document.load(user.offsetToCurrentEdit()));
        // find gives null for an id without an entry, and the caller then gets an empty body.
        const PersistEntry* entry = document.persistDirectory().find(id);
        if (!entry)
            return {};
        // The entry leads to the record by its index; the body is read from the source stream at
        // the record's body position, so the 8-byte header is left out.
        const Record& r = document.records().at(static_cast<std::size_t>(entry->recordIndex));
        std::string body(r.length(), '\0');
        document.input().seek(static_cast<std::int32_t>(r.bodyPosition()), 0);
        document.input().read(body.data(), r.length());
        return body;
    }
    static drawingtest::BlipPictures pictures;
    trmtest::TempDir dir;
};

drawingtest::BlipPictures PresentationTest::pictures;

TEST(SlideFit, TheSlideKeepsItsAspectOnTheScreen) {
    struct Case {
        double screenWidth, screenHeight, width, height;
    };
    // 10 x 7.5 inches: 5760 x 4320 master units.
    for (const Case& c : {Case{1920, 1080, 1440, 1080}, Case{1024, 1280, 1024, 768}, Case{1024, 768, 1024, 768}}) {
        // The slide is 4:3. On 1920 x 1080 the height binds: 1080 * 4 / 3 = 1440. On 1024 x 1280
        // the width does: 1024 * 3 / 4 = 768. The last screen has the slide's own proportions, so
        // it is filled.
        const auto [w, h] = Document::fitSlide(5760, 4320, c.screenWidth, c.screenHeight);
        EXPECT_DOUBLE_EQ(w, c.width) << c.screenWidth << "x" << c.screenHeight;
        EXPECT_DOUBLE_EQ(h, c.height) << c.screenWidth << "x" << c.screenHeight;
    }
}

TEST_F(PresentationTest, EmbeddedObjectsKeptOrFlattened) {
    // 1 a chart shown as content; 2 an icon; 3 a package; 4 a linked object; 5 a PDF shown as content.
    const std::string objects = container(kExObjList, {atom(kExObjListAtom, u32le(5)),
                                                       exEmbed(1, 0, 1, 3, "Excel.Chart.8"),
                                                       exEmbed(4, 0, 2, 0, "Word.Document.8"),
                                                       exEmbed(1, 0, 3, 0, "Package"),
                                                       exEmbed(1, 1, 4, 0, "Excel.Sheet.8"),
                                                       exEmbed(1, 0, 5, 4, "AcroExch.Document.7")});
    // The first shape shows picture 1 for object 1, the second picture 2 for object 5, and the
    // third is a plain picture. Storages 3 and 4 belong to objects 1 and 5; the other objects give
    // persist id 0 and have none.
    const fs::path in = make({{1, documentContainer(objects + store(3))},
                              {2, slide({{1, 1}, {2, 5}, {3, 0}})},
                              {3, atom(kExOleObjStg, "chart storage", 1)},
                              {4, atom(kExOleObjStg, "pdf storage", 1)}},
                             "objects.ppt");
    struct Case {
        bool flatten;
        std::vector<bool> optimised; // pictures 1, 2, 3
        std::vector<bool> lossless;
        std::size_t embeds;      // ExEmbed records written
        std::size_t objectShapes; // shapes still pointing at an object
    };
    // Kept: picture 1, the chart's preview, is optimised without loss; picture 2, the PDF's
    // preview, stays as it is; picture 3 may lose detail. Flattened: objects 1 and 5 go, so all
    // three are plain pictures, 5 - 2 = 3 ExEmbeds remain and no shape points at an object.
    for (const Case& c : {Case{false, {true, false, true}, {true, true, false}, 5, 2},
                          Case{true, {true, true, true}, {false, false, false}, 3, 0}}) {
        SCOPED_TRACE(c.flatten ? "flatten" : "keep");
        Settings settings;
        settings.flatten = c.flatten;
        const fs::path out = dir.path() / (c.flatten ? "flat.ppt" : "kept.ppt");
        {
            QuietProgress progress;
            PowerPointPresentation presentation(oletest::wide(in), oletest::wide(out), false, false);
            ASSERT_TRUE(presentation.optimize(settings, progress));
            Document& document = *presentation.document();
            EXPECT_EQ(document.contentObjectIds(), (std::vector<std::int32_t>{1, 5}));
            EXPECT_TRUE(presentation.hasEmbeddedObjects());
            EXPECT_EQ(presentation.hasFlattenedObjects(), c.flatten);
            ASSERT_EQ(document.embeddedObjects().size(), 4u); // the linked object has no entry
            // The preview is found through the shapes: the one with pictureId 1 has pib 1, the one
            // with pictureId 5 has pib 2.
            EXPECT_EQ(document.embeddedObjects().at(1).previewIndex, 1);
            EXPECT_EQ(document.embeddedObjects().at(5).previewIndex, 2);
            for (std::int32_t i = 1; i <= 3; ++i) {
                bool lossless = false;
                // lossless is set even when the answer is no: kept picture 2 gives false with
                // lossless true. The picture index counts from 1, the vectors from 0.
                EXPECT_EQ(document.shouldOptimizePicture(c.flatten, i, lossless), c.optimised[i - 1]) << i;
                EXPECT_EQ(lossless, c.lossless[i - 1]) << i;
            }
            // The block ends right after, and destroying the presentation completes the output
            // before it is opened again.
            presentation.save();
        }
        OLEStorage storage;
        storage.open(oletest::wide(out));
        CurrentUser user(storage);
        Document written(storage);
        ASSERT_TRUE(written.load(user.offsetToCurrentEdit()));
        std::size_t embeds = 0;
        for (std::size_t i = 0; i < written.records().size(); ++i)
            embeds += written.records()[i].type() == kExEmbed;
        EXPECT_EQ(embeds, c.embeds);
        EXPECT_EQ(written.persistDirectory().count(), c.flatten ? 2u : 4u); // storages 3 and 4 go
        std::size_t objectShapes = 0;
        // A shape counts if either link to an object is left, the property or the flag, so
        // clearing one of them would not bring the count to 0.
        for (const auto& shape : written.shapes())
            objectShapes += shape->hasProperty(odraw::kPictureId) || (shape->shapeFlags() & odraw::kFlagOleShape);
        EXPECT_EQ(objectShapes, c.objectShapes);
    }
}

TEST_F(PresentationTest, AListOfFlattenedObjectsOnlyGoesToo) {
    const std::string objects =
        container(kExObjList, {atom(kExObjListAtom, u32le(1)), exEmbed(1, 0, 1, 3, "MSGraph.Chart.8")});
    const fs::path in = make({{1, documentContainer(objects + store(1))},
                              {2, slide({{1, 1}})},
                              {3, atom(kExOleObjStg, "chart storage", 1)}},
                             "one.ppt");
    Settings settings;
    settings.flatten = true;
    const fs::path out = dir.path() / "one.out.ppt";
    optimize(in, out, settings);
    OLEStorage storage;
    storage.open(oletest::wide(out));
    CurrentUser user(storage);
    Document written(storage);
    ASSERT_TRUE(written.load(user.offsetToCurrentEdit()));
    // Flattening takes the list's only object, and a list left with nothing but its atom is
    // dropped. In the flattened case of the test above, three objects remain in the list.
    EXPECT_FALSE(written.findExObjList());
}

TEST_F(PresentationTest, EmbeddedPresentationsAreWrittenBackInnermostFirst) {
    const std::string marker(3000, 'm'); // compresses well: a written-back storage is smaller
    const fs::path inner = make({{1, documentContainer(atom(0x0FBA, marker))}}, "inner.ppt");
    // Three objects, one for each way: persist 2 is a compressed child to be written back, 3 is
    // compressed data that is no compound file, 4 is the child uncompressed. The last two must
    // come through unchanged.
    auto holding = [&](const fs::path& child, const std::string& name) {
        const std::string objects = container(kExObjList, {atom(kExObjListAtom, u32le(2)),
                                                           exEmbed(1, 0, 1, 2, "PowerPoint.Show.8"),
                                                           exEmbed(1, 0, 2, 3, "Word.Document.8"),
                                                           exEmbed(1, 0, 3, 4, "PowerPoint.Show.8")});
        return make({{1, documentContainer(objects)},
                     {2, atom(kExOleObjStg, compressed(bytesOf(child)), 1)},
                     {3, atom(kExOleObjStg, compressed("not a compound file"), 1)},
                     {4, atom(kExOleObjStg, bytesOf(child), 0)}}, // stored uncompressed: left alone
                    name);
    };
    const fs::path middle = holding(inner, "middle.ppt");
    const fs::path outer = holding(middle, "outer.ppt");
    const fs::path out = dir.path() / "outer.out.ppt";
    Settings settings;
    // One holder for each presentation opened: outer, middle and inner. The inner one has a holder
    // though nothing is embedded in it; the uncompressed copies add none.
    EXPECT_EQ(optimize(outer, out, settings), 3u);

    // Each level holds the next one, written back compressed, down to the innermost.
    const fs::path middleOut = dir.path() / "middle.out.ppt";
    // The stream is a temporary, so it is closed and the file complete at the end of this
    // statement, before storageBody opens it.
    std::ofstream(middleOut, std::ios::binary) << inflated(storageBody(out, 2));
    const fs::path innerOut = dir.path() / "inner.out.ppt";
    std::ofstream(innerOut, std::ios::binary) << inflated(storageBody(middleOut, 2));
    EXPECT_NE(storageBody(innerOut, 1).find(marker), std::string::npos);
    // What is not a presentation, or not compressed, is written as it was.
    EXPECT_EQ(storageBody(out, 3), compressed("not a compound file"));
    // The comparison is with middle.ppt as it was made, not with the version written back beside
    // it under id 2.
    EXPECT_EQ(storageBody(out, 4), bytesOf(middle));
}

TEST_F(PresentationTest, PicturesWithEqualIdentifiersKeepTheirOwnRecords) {
    // Identifier zero in record and entry, as some writers leave it, on two different pictures;
    // entry 4 shares the first picture's record; entries 5 and 6 name no record, 5 with the one
    // identifier that a single picture carries, 6 with the one that two pictures share.
    const std::string records[] = {pngRecord('\0', picture("photo.png")), pngRecord('\0', picture("strip.png")),
                                   pngRecord('c', picture("alpha.png"))};
    std::string stream;
    std::vector<std::uint32_t> at;
    for (const std::string& r : records) {
        at.push_back(static_cast<std::uint32_t>(stream.size()));
        stream += r;
    }
    const auto size = [&](int i) { return static_cast<std::uint32_t>(records[i].size()); };
    // 100 bytes beyond the end, so no record can start there and only the identifier is left to go
    // by.
    const auto nowhere = static_cast<std::uint32_t>(stream.size() + 100);
    // Entries 1 to 4 give the start of a record. Entry 5 falls back on identifier 'c', which one
    // record has, and gets the third record. Entry 6 falls back on the zero identifier, which two
    // records have, and stays without a picture, so five entries are in use.
    const std::string entries = storeEntry('\0', size(0), at[0]) + storeEntry('\0', size(1), at[1]) +
                                storeEntry('c', size(2), at[2]) + storeEntry('\0', size(0), at[0]) +
                                storeEntry('c', size(2), nowhere) + storeEntry('\0', size(0), nowhere);
    const fs::path in = make({{1, documentContainer(storeOf(entries))}, {2, slide({{1, 0}, {2, 0}, {3, 0}, {4, 0}})}},
                             "zero-ids.ppt", stream);
    const fs::path out = dir.path() / "zero-ids.out.ppt";
    optimize(in, out, Settings{});
    EXPECT_LT(fs::file_size(out), fs::file_size(in));

    // "N OFFSET FORMAT WIDTH HEIGHT" per entry in use, from the independent reader.
    const auto script = trmtest::sourceDir() / "code/engine/ppt/tests/ppt_pictures.py";
    const trmtest::CommandResult r = trmtest::run({trmtest::python(), script.string(), out.string(), "--shown"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream lines(r.output);
    std::map<int, std::pair<std::uint32_t, std::string>> shown;
    for (std::string line; std::getline(lines, line) && line.rfind("pictures", 0) != 0;) {
        std::istringstream fields(line);
        int entry = 0;
        std::uint32_t offset = 0;
        std::string format, width, height;
        fields >> entry >> offset >> format >> width >> height;
        shown[entry] = {offset, width + "x" + height};
    }
    EXPECT_EQ(r.output.substr(r.output.rfind("pictures")), "pictures 5 embedded 0\n");
    ASSERT_EQ(shown.size(), 5u) << r.output;
    EXPECT_EQ(shown[1].second, "400x300");
    EXPECT_EQ(shown[2].second, "33x10");
    EXPECT_EQ(shown[3].second, "200x100");
    // The pairs hold offset and dimensions, so equality means that the two entries name one
    // record, not two equal copies.
    EXPECT_EQ(shown[4], shown[1]);
    EXPECT_EQ(shown[5], shown[3]);
    // Pictures 1 and 2 had the same identifier; had they been matched by it, both entries would
    // name one record.
    EXPECT_NE(shown[1].first, shown[2].first);
    EXPECT_NE(shown[2].first, shown[3].first);
}

TEST_F(PresentationTest, APictureSharedWithAPreviewChangesForEveryEntryOrForNone) {
    // Entry 1 is the preview of a PDF object, entry 2 a plain picture; both name one record.
    const std::string record = pngRecord('p', picture("photo.png"));
    const auto size = static_cast<std::uint32_t>(record.size());
    const std::string objects =
        container(kExObjList, {atom(kExObjListAtom, u32le(1)), exEmbed(1, 0, 1, 3, "AcroExch.Document.7")});
    // Both entries give offset 0 and so name one record: a change made for the plain picture would
    // change the preview of object 1 as well.
    const fs::path in = make({{1, documentContainer(objects + storeOf(storeEntry('p', size, 0) + storeEntry('p', size, 0)))},
                              {2, slide({{1, 1}, {2, 0}})},
                              {3, atom(kExOleObjStg, "pdf storage", 0)}}, // stored uncompressed
                             "shared.ppt", record);
    const auto script = trmtest::sourceDir() / "code/engine/ppt/tests/ppt_pictures.py";
    for (const bool flatten : {false, true}) {
        SCOPED_TRACE(flatten ? "flattened" : "kept");
        Settings settings;
        settings.flatten = flatten;
        const fs::path out = dir.path() / (flatten ? "shared.flat.ppt" : "shared.kept.ppt");
        optimize(in, out, settings);
        // Every entry agrees with the record it names (size and identifier).
        const trmtest::CommandResult r = trmtest::run({trmtest::python(), script.string(), out.string(), "--shown"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::istringstream lines(r.output);
        std::string first, second;
        std::getline(lines, first);
        std::getline(lines, second);
        EXPECT_EQ(first.substr(first.find(' ')), second.substr(second.find(' '))) << r.output;
        // The preview of the object that stays is kept as it was, and with it the picture.
        if (!flatten)
            EXPECT_EQ(oletest::readStream(out, u"Pictures"), record);
        else
            EXPECT_NE(oletest::readStream(out, u"Pictures"), record);
    }
}

// A picture record that runs past the stream, or into the next one, is not copied: the file is
// damaged, and nothing of it is written.
TEST_F(PresentationTest, PictureRecordsOutsideTheirPlaceMakeTheFileDamaged) {
    const std::string inner = pngRecord('b', picture("strip.png"));
    // The body of record 'a' holds record 'b' whole, so going by offset alone would find a
    // well-formed header at both places.
    const std::string outer = pngRecord('a', inner + picture("photo.png"));
    // Taking both parts off the end leaves 8 + 16 + 1 = 25, the bytes before the picture data:
    // header, identifier and one more byte. Record 'b' starts there, inside 'a'.
    const auto innerAt = static_cast<std::uint32_t>(outer.size() - picture("photo.png").size() - inner.size());
    const auto size = [](const std::string& r) { return static_cast<std::uint32_t>(r.size()); };
    const struct {
        const char* what;
        std::string entries, pictures;
    } cases[] = {
        {"a record inside another", storeEntry('a', size(outer), 0) + storeEntry('b', size(inner), innerAt), outer},
        {"a record past the end", storeEntry('a', size(outer), 0), outer.substr(0, outer.size() - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path in = make({{1, documentContainer(storeOf(c.entries))}, {2, slide({{1, 0}})}}, "damaged.ppt", c.pictures);
        try {
            // The picture headers are read by the constructor, so that is where the damage has to
            // show; the output path is given, but no file may be made.
            PowerPointPresentation presentation(oletest::wide(in), oletest::wide(dir.path() / "out.ppt"), false, false);
            ADD_FAILURE() << "read";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.meansDamagedFile());
            EXPECT_EQ(e.getDetail()->getDescription(), u"Picture record runs past its place in the Pictures stream");
        }
        EXPECT_FALSE(fs::exists(dir.path() / "out.ppt"));
    }
}

// A store may list a million pictures that no shape shows: each costs little memory (about 340
// bytes here, with the output's buffers; 540 when every picture kept room for its optimisation and
// its entry's record was made anew), and each is still written once.
TEST_F(PresentationTest, ManyStoredPicturesCostLittleEach) {
    constexpr std::uint32_t kPictures = 200000;
    fs::path in;
    std::size_t picturesSize = 0;
    {
        // The scope frees the built strings, over 18 MB of pictures and the entries, before memory
        // is measured. Only the path and the size are kept.
        const PictureStore store = manyPictures(kPictures, kTinyPng);
        in = make({{1, documentContainer(store.store)}}, "many.ppt", store.pictures);
        picturesSize = store.pictures.size();
    }
    const fs::path out = dir.path() / "many.out.ppt";
    // The attribute is needed where the check below is compiled out and nothing else reads the
    // figure. The whole run is measured, reading and writing.
    [[maybe_unused]] const std::int64_t growth = trmtest::peakMemoryGrowth([&] { optimize(in, out, Settings{}); });
#ifndef __SANITIZE_ADDRESS__
    // (The address sanitizer keeps freed memory in quarantine, so the figure means nothing there.)
    EXPECT_LT(growth / kPictures, 420) << "bytes of peak memory per picture";
#endif
    // Each record is 8 + 17 + 67 = 92 bytes, 18,400,000 for 200000. An equal total fits each being
    // written once, with none dropped for not being shown.
    EXPECT_EQ(oletest::readStream(out, u"Pictures").size(), picturesSize);
}

} // namespace

