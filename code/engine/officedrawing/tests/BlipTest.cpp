// Stored pictures: their records read and written back, and optimised for the shapes that show
// them with real pictures.
#include <gtest/gtest.h>

#include "BlipPictures.h"
#include "DrawingBytes.h"
#include "OleTestFiles.h"
#include "StreamTestUtil.h"
#include "TestSupport.h"
#include "engine/images/RasterImage.h"
#include "engine/md4/MD4Digest.h"
#include "engine/officedrawing/Blip.h"
#include "engine/officedrawing/DrawingShapes.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/ole/OLEStorage.h"
#include "engine/ole/OLEStream.h"

using namespace drawingtest;
using streamtest::StringOutputStream;

namespace {

namespace fs = std::filesystem;

// Builds picture records and store entries as byte strings, reads them with Blip and
// FileBlipStoreEntry, and compares what is written back. Stored ties one record, its entry and the
// shapes showing it together. A test adds shapes first, then optimises, then writes, because the
// shapes' sizes and crops decide what optimising may drop. BlipTest adds real pictures, made once
// for the suite, and has PIL identify the rewritten data. The last test covers store entries
// alone, including how shapes find them by number.
const std::string kUid(16, '\xAB');

// Lays out the record body as one or two 16-byte identifiers followed by afterUids. For bitmaps
// afterUids starts with one tag byte, for metafiles with metafileHeader. secondUid only adds the
// bytes, so the caller has to pass an instance that matches, such as 0x46B instead of 0x46A for
// JPEG.
std::string blipRecord(std::uint16_t type, std::uint16_t instance, const std::string& afterUids,
                       bool secondUid = false) {
    return atom(type, kUid + (secondUid ? std::string(16, '\xCD') : "") + afterUids, instance);
}

// Makes 34 bytes: size 4, bounds 16, extent 8, cbSave 4, compression 1 and filter 1. cbSave is the
// stored length of the data after the header and may deliberately differ from what the caller
// appends.
std::string metafileHeader(std::uint32_t cbSize, std::uint32_t cbSave, std::uint8_t compression) {
    return u32le(cbSize) + rect(0, 0, 100, 100) + u32le(2540) + u32le(2540) + u32le(cbSave) +
           std::string(1, char(compression)) + std::string(1, '\xFE');
}

// Makes the 36-byte body without its record header. The type goes into both of the first two
// bytes, the identifier into bytes 2 to 17, then size at 20, references at 24 and delay offset at
// 28.
std::string fbse(std::uint8_t type, std::uint32_t size, std::uint32_t refs = 1, std::uint32_t delay = 0) {
    return std::string(2, char(type)) + kUid + u16le(0xFF) + u32le(size) + u32le(refs) + u32le(delay) +
           std::string(4, '\0');
}

// One picture record at offset 0 of its stream, its store entry, and the shapes that show it.
struct Stored {
    // The entry starts with type 6 whatever the record holds, so a result of type 5 later proves
    // that optimising updated it. The members are initialised in declaration order, so bytes has
    // to stay ahead of in, which is built from it.
    explicit Stored(std::string record)
        : bytes(std::move(record)), in(bytes.data(), static_cast<std::uint32_t>(bytes.size())) {
        const std::string body = fbse(6, static_cast<std::uint32_t>(bytes.size()));
        MemoryInputStream entryIn(body.data(), 36);
        entry.read(entryIn);
        // readHeader returns the length of the whole record, data included, not just of the
        // header.
        EXPECT_EQ(blip.readHeader(in, 0), bytes.size());
        entry.setBlip(&blip);
    }
    // A shape anchored at (0, 0, width, height) with the given extra properties.
    ShapeProperties& show(std::int32_t width, std::int32_t height, std::vector<Prop> props = {}) {
        // Store numbers start at 1, so this points the shape at the only picture.
        props.push_back({odraw::kPib, 1});
        drawings.push_back(std::make_unique<Drawing>(
            spContainer({fsp(1, 0), fopt(props), clientAnchor(0, 0, width, height)})));
        Drawing& d = *drawings.back();
        // Shapes are held by pointer, so a reference returned here stays valid when a later show()
        // makes the vector grow. The drawings are kept as well, and declared before shapes,
        // because each shape is built on its drawing's stream and records.
        shapes.push_back(std::make_unique<ShapeProperties>(
            d.in, *d.at(d.find(odraw::kFOPT)), d.at(d.find(odraw::kFSP)), 0, 0, 1.0, 1.0, &reader));
        blip.addShape(shapes.back().get());
        return *shapes.back();
    }
    // With all four dimensions at 1, one anchor unit counts as one pixel. A shape of 100 x 100
    // therefore asks for a 100 x 100 picture, and expected sizes can be read off the anchors.
    void optimize(const TestSettings& settings, bool keepLossless = false) {
        QuietProgress progress;
        blip.optimize(entry, 1, 1, 1, 1, settings, progress, keepLossless);
    }
    // Also checks that the length write() reports is the number of bytes that reached the stream.
    // Without data only the header is written.
    std::string written(bool withData = true) {
        StringOutputStream out;
        const std::uint32_t n = blip.write(entry, out, withData);
        EXPECT_EQ(n, out.bytes.size());
        return out.bytes;
    }
    std::string bytes;
    MemoryInputStream in;
    FileBlipStoreEntry entry;
    Blip blip;
    TestAnchorReader reader;
    std::vector<std::unique_ptr<Drawing>> drawings;
    ShapeList shapes;
};

class BlipTest : public ::testing::Test {
protected:
    // The pictures are static because the suite hooks run without a fixture object. Every test in
    // the suite then shares the one set.
    static void SetUpTestSuite() { pictures.make(); }
    static void TearDownTestSuite() { pictures.remove(); }
    static std::string picture(const std::string& name) { return pictures(name); }

    // "FORMAT WIDTH HEIGHT MODE" of a written record's data, as PIL reads it; checks the header
    // and that the identifier is the MD4 of the data.
    std::string describe(Stored& s) {
        // Writes the record before looking at the entry, then expects both to agree on size and
        // identifier.
        const std::string out = s.written();
        // A rewritten record has a single identifier: 8 bytes of record header, 16 of identifier
        // and 1 tag byte make 25, so the data starts there and the identifier at 8.
        EXPECT_EQ(s.blip.headerLength(), 25u);
        EXPECT_EQ(out.size(), s.entry.getSize());
        const std::string data = out.substr(25);
        std::uint8_t md4[16];
        MD4Digest digest;
        digest.update(data.data(), data.size());
        digest.final(md4);
        EXPECT_EQ(out.substr(8, 16), std::string(reinterpret_cast<char*>(md4), 16));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.entry.getUid()), 16), out.substr(8, 16));
        // The same file is overwritten on each call, which is enough because PIL has finished with
        // it before this method returns.
        trmtest::writeFile(dir / "data", data);
        return trmtest::run({trmtest::python(), "-c",
                             "import sys\nfrom PIL import "
                             "Image\nim=Image.open(sys.argv[1])\nprint(im.format,*im.size,im.mode,end='')",
                             (dir / "data").string()})
            .output;
    }

    static BlipPictures pictures;
    // A new directory for each test, unlike the shared pictures.
    trmtest::TempDir dir;
};

BlipPictures BlipTest::pictures;

TEST_F(BlipTest, RecordsOfEveryKindAreWrittenBackAsRead) {
    // Ten bytes, to match the cbSave of 10 in the metafile cases, so that no WMF data is cut here.
    const std::string data = "0123456789";
    // The expected header is 8 bytes, plus 16 for each identifier, plus 1 tag byte for a bitmap or
    // 34 bytes for a metafile. That gives 8 + 16 + 1 = 25 and 8 + 32 + 1 = 41, or 8 + 16 + 34 = 58
    // and 8 + 32 + 34 = 74. An unknown type or a body too short for its header counts only the 8,
    // and everything after it is plain data.
    struct Case {
        const char* what;
        std::string record;
        std::uint32_t header;
    } cases[] = {
        {"JPEG", blipRecord(odraw::kBlipJPEG, 0x46A, "\xFF" + data), 25},
        {"JPEG, two identifiers", blipRecord(odraw::kBlipJPEG, 0x46B, "\xFF" + data, true), 41},
        {"JPEG with the CMYK instance and two identifiers",
         blipRecord(odraw::kBlipJPEG, 0x6E3, "\xFF" + data, true), 41},
        {"CMYK JPEG", blipRecord(odraw::kBlipCMYKJPEG, 0x6E2, "\xFF" + data), 25},
        {"PNG, two identifiers", blipRecord(odraw::kBlipPNG, 0x6E1, "\xFF" + data, true), 41},
        {"DIB", blipRecord(odraw::kBlipDIB, 0x7A8, "\xFF" + data), 25},
        {"TIFF", blipRecord(odraw::kBlipTIFF, 0x6E4, "\xFF" + data), 25},
        {"EMF", blipRecord(odraw::kBlipEMF, 0x3D4, metafileHeader(100, 10, 0) + data), 58},
        {"WMF, two identifiers",
         blipRecord(odraw::kBlipWMF, 0x217, metafileHeader(100, 10, 0xFE) + data, true), 74},
        {"PICT", blipRecord(odraw::kBlipPICT, 0x542, metafileHeader(10, 10, 0) + data), 58},
        {"unknown type", blipRecord(0xF018, 0x123, data), 8},
        {"empty record", atom(odraw::kBlipPNG, "", 0x6E0), 8},
        {"record shorter than its header", atom(odraw::kBlipEMF, kUid + "abc", 0x3D4), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stored s(c.record);
        EXPECT_EQ(s.blip.headerLength(), c.header);
        EXPECT_EQ(s.blip.totalSize(), c.record.size());
        EXPECT_TRUE(s.blip.startsAt(0));
        // A header of 8 means that no identifier was recognised, so nothing may match, even in the
        // short EMF record that does begin with these 16 bytes. With two identifiers it is the
        // first that is matched here.
        EXPECT_EQ(s.blip.matchesUid(reinterpret_cast<const std::uint8_t*>(kUid.data())), c.header > 8);
        s.show(100, 100);
        s.optimize(TestSettings()); // nothing to decode: left as it is
        EXPECT_FALSE(s.blip.isChanged());
        EXPECT_EQ(s.written(), c.record);
        EXPECT_EQ(s.written(false), c.record.substr(0, c.header));
    }
}

TEST_F(BlipTest, WMFRecordsAreOnlyEverShortenedToTheirStoredSize) {
    const std::string data(14, 'w');
    // cbSave says 10 but 14 bytes follow, so the last 4 are dropped. The record goes from 72 bytes
    // to 58 + 10 = 68.
    Stored longer(blipRecord(odraw::kBlipWMF, 0x216, metafileHeader(100, 10, 0) + data));
    const std::string out = longer.written();
    EXPECT_EQ(out.size(), 58u + 10u);
    EXPECT_EQ(longer.entry.getSize(), 68u);
    // The length in the record header leaves out the header's own 8 bytes, so it has to shrink
    // with the data: 68 - 8 = 60.
    EXPECT_EQ(le::u32(reinterpret_cast<const std::uint8_t*>(out.data()) + 4), 60u);
    EXPECT_EQ(out.substr(58), data.substr(0, 10));

    // The opposite case: cbSave claims 20 but only 14 bytes exist. The record must come back as it
    // was, neither padded nor cut.
    const std::string record = blipRecord(odraw::kBlipWMF, 0x216, metafileHeader(100, 20, 0) + data);
    Stored shorter(record);
    EXPECT_EQ(shorter.written(), record);
    EXPECT_EQ(shorter.entry.getSize(), record.size());
}

TEST_F(BlipTest, ResampledToTheSizeItIsShown) {
    // The photo is 400 x 300 and every shape 100 x 100. A plain picture is stretched to the shape,
    // so it becomes 100 x 100. A fill that keeps its aspect must still cover a height of 100, so
    // its width is 400 * 100 / 300 = 133. Transparency, in the picture or set on the shape, rules
    // out JPEG and keeps the result a PNG.
    struct Case {
        const char* what;
        std::string file;
        std::uint16_t type, instance;
        std::vector<Prop> props;
        std::string result;
    } cases[] = {
        {"JPEG", "photo.jpg", odraw::kBlipJPEG, 0x46A, {}, "JPEG 100 100 RGB"},
        {"PNG becomes JPEG", "photo.png", odraw::kBlipPNG, 0x6E0, {}, "JPEG 100 100 RGB"},
        {"picture fill keeping its aspect",
         "photo.jpg",
         odraw::kBlipJPEG,
         0x46A,
         {{odraw::kFillType, 3}, {odraw::kFillDztype, 8}},
         "JPEG 133 100 RGB"},
        {"transparent: cut, never resampled, stays PNG",
         "alpha.png",
         odraw::kBlipPNG,
         0x6E0,
         {},
         "PNG 200 100 RGBA"},
        {"shape with a transparent colour",
         "photo.png",
         odraw::kBlipPNG,
         0x6E0,
         {{odraw::kPictureTransparent, 0}},
         "PNG 400 300 RGB"},
        {"33 x 10", "strip.png", odraw::kBlipPNG, 0x6E0, {}, "JPEG 33 10 RGB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stored s(blipRecord(c.type, c.instance, "\xFF" + picture(c.file)));
        s.show(100, 100, c.props);
        s.optimize(TestSettings());
        ASSERT_TRUE(s.blip.isChanged());
        EXPECT_EQ(describe(s), c.result);
        // The expected text also decides the record type, instance and entry type, because all of
        // them must change together when a PNG becomes a JPEG.
        const bool jpeg = c.result.rfind("JPEG", 0) == 0;
        EXPECT_EQ(s.blip.type(), jpeg ? odraw::kBlipJPEG : odraw::kBlipPNG);
        EXPECT_EQ(s.blip.instance(), jpeg ? 0x46A : 0x6E0);
        EXPECT_EQ(s.entry.blipType(), jpeg ? 5 : 6);
        EXPECT_EQ(s.entry.body()[0], jpeg ? 5 : 6);
        // A picture is only replaced when the new data is smaller than what was read.
        EXPECT_LT(s.blip.dataSize(), s.blip.dataSizeAsRead());
    }
}

TEST_F(BlipTest, LeftAsItIs) {
    TestSettings best;
    // The highest quality used in these tests, which makes a smaller re-encoding of the coarse
    // JPEG less likely.
    best.quality = 9;
    struct Case {
        const char* what;
        std::string file;
        std::uint16_t type;
        std::vector<Prop> props;
    } cases[] = {
        {"32 x 32", "tiny.png", odraw::kBlipPNG, {}},
        {"re-encoding is larger", "coarse.jpg", odraw::kBlipJPEG, {}},
        {"metroBlob", "photo.jpg", odraw::kBlipJPEG, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string record =
            blipRecord(c.type, c.type == odraw::kBlipPNG ? 0x6E0 : 0x46A, "\xFF" + picture(c.file));
        Stored s(record);
        if (std::string(c.what) == "metroBlob") {
            // The property sits in a tertiary table beside the primary one. show() writes only a
            // primary table, so this container is put together by hand.
            s.drawings.push_back(std::make_unique<Drawing>(
                spContainer({fsp(1, 0), fopt({{odraw::kPib, 1}}),
                             atom(odraw::kTertiaryFOPT, u16le(odraw::kMetroBlob) + u32le(0), 1, 3)})));
            Drawing& d = *s.drawings.back();
            s.shapes.push_back(std::make_unique<ShapeProperties>(d.in, *d.at(d.find(odraw::kFOPT)), nullptr,
                                                                 10, 10, 1, 1, nullptr));
            s.blip.addShape(s.shapes.back().get());
        } else {
            // 0x1000 of 0x10000 crops a sixteenth from the left, 2 of 32 columns for the tiny
            // picture. There is something to cut, yet the picture must stay whole.
            s.show(64, 64, {{odraw::kCropFromLeft, 0x1000}});
        }
        s.optimize(best);
        EXPECT_FALSE(s.blip.isChanged());
        EXPECT_EQ(s.written(), record);
        EXPECT_EQ(s.entry.getSize(), record.size());
        // The crops must stay too: a crop rewritten for a cut picture would show the wrong part of
        // an uncut one.
        for (const auto& shape : s.shapes)
            EXPECT_FALSE(shape->isChanged());
    }
}

TEST_F(BlipTest, TaggedJPEGIsRedoneOnlyForFewerPixelsOrALowerQuality) {
    // A JPEG this program wrote at quality level 5.
    std::string tagged;
    {
        const std::string bytes = picture("photo.jpg");
        MemoryInputStream source(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        RasterImage image(source, static_cast<std::uint32_t>(bytes.size()), 2, false);
        image.setJPEGQuality(5);
        StringOutputStream out;
        // Format 2 is JPEG. Saving adds the tag that the metadata check below reads back.
        image.save(out, 2);
        tagged = out.bytes;
        MemoryInputStream again(tagged.data(), static_cast<std::uint32_t>(tagged.size()));
        RasterImage check(again, static_cast<std::uint32_t>(tagged.size()), 2, false);
        // The cases below mean nothing unless the tag and its level survive being read again, so
        // the test stops here if they do not.
        ASSERT_TRUE(check.getMetadata().isTagged());
        ASSERT_EQ(check.getMetadata().qualityLevel(), 5);
    }
    // The tagged picture is 400 x 300 at level 5. Showing it 390 wide would save only 2.5% of the
    // pixels, which is not worth a second lossy pass, while 200 wide halves them. At full size
    // only the lower level 3 is a reason to redo it.
    struct Case {
        std::int32_t width, height;
        int quality;
        bool redone;
    } cases[] = {{400, 300, 5, false}, {390, 300, 5, false}, {200, 300, 5, true}, {400, 300, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " q" + std::to_string(c.quality));
        Stored s(blipRecord(odraw::kBlipJPEG, 0x46A, "\xFF" + tagged));
        s.show(c.width, c.height);
        TestSettings settings;
        settings.quality = c.quality;
        s.optimize(settings);
        EXPECT_EQ(s.blip.isChanged(), c.redone);
    }
}

TEST_F(BlipTest, CutToWhatItsShapesShow) {
    TestSettings keepSize;
    // Without resizing, only cutting can change the dimensions.
    keepSize.resize = false;
    Stored s(blipRecord(odraw::kBlipPNG, 0x6E0, "\xFF" + picture("photo.png")));
    // This shape shows columns 40 to 400 and the next one 80 to 400. The picture may lose only
    // what neither shows, the first 40 columns, which leaves 360.
    ShapeProperties& first = s.show(360, 300, {{odraw::kCropFromLeft, 6554}});   // 0.1
    ShapeProperties& second = s.show(320, 300, {{odraw::kCropFromLeft, 13107}}); // 0.2
    s.optimize(keepSize);
    ASSERT_TRUE(s.blip.isChanged());
    EXPECT_EQ(describe(s), "JPEG 360 300 RGB");
    EXPECT_EQ(first.getCrop().left, 0);
    // The crop is restated against the narrower picture: 0.2 - 0.1 of the old width is 0.1 / 0.9
    // of the new one, about 7282 in units of 1/65536. The tolerance of 1 covers rounding.
    EXPECT_NEAR(second.getCrop().left, 65536 * 0.1 / 0.9, 1);

    // Every shape shows nothing of it: two pixels are enough.
    Stored hidden(blipRecord(odraw::kBlipPNG, 0x6E0, "\xFF" + picture("photo.png")));
    // A crop of 0x10000 is the full width, so no column is left to show.
    hidden.show(400, 300, {{odraw::kCropFromLeft, 0x10000}});
    hidden.optimize(TestSettings());
    ASSERT_TRUE(hidden.blip.isChanged());
    EXPECT_EQ(describe(hidden), "JPEG 2 2 RGB");
}

TEST(FileBlipStoreEntry, InUseAndChanges) {
    // Each failing case alters one thing in a usable entry: the reference count, the delay offset
    // or the first type byte. A delay offset of 0 is valid, as the first case shows.
    struct Case {
        const char* what;
        std::string body;
        bool inUse;
    } cases[] = {
        {"in use", fbse(5, 100), true},
        {"no references", fbse(5, 100, 0), false},
        {"no delay offset", fbse(5, 100, 1, 0xFFFFFFFF), false},
        {"no Windows type", std::string(1, '\0') + fbse(5, 100).substr(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryInputStream in(c.body.data(), 36);
        FileBlipStoreEntry e;
        e.read(in);
        EXPECT_EQ(e.isInUse(), c.inUse);
    }
    // Four bytes of padding show that readAt goes to the given position and remembers it.
    const std::string body = "xxxx" + fbse(5, 100, 2, 77);
    MemoryInputStream in(body.data(), static_cast<std::uint32_t>(body.size()));
    FileBlipStoreEntry e;
    e.readAt(in, 4);
    EXPECT_EQ(e.bodyPosition(), 4u);
    EXPECT_EQ(e.getDelayOffset(), 77u);
    e.setDelayOffset(1234);
    e.setSize(99);
    e.setBlipType(6);
    const std::uint8_t uid[16] = {1, 2, 3};
    e.setUid(uid);
    StringOutputStream out;
    EXPECT_EQ(e.write(out), 36u);
    // The setters replace both type bytes, the identifier, the size and the offset. The tag and
    // the reference count of 2 must come through untouched.
    std::string expected = std::string(2, '\x06') + std::string(reinterpret_cast<const char*>(uid), 16) +
                           u16le(0xFF) + u32le(99) + u32le(2) + u32le(1234) + std::string(4, '\0');
    EXPECT_EQ(out.bytes, expected);
    EXPECT_EQ(e.blipType(), 6);

    // Back in place in a host stream: the FBSE header before the body, then the body.
    const std::string hostBytes = std::string(12, 'x') + fbse(5, 100);
    MemoryInputStream hostIn(hostBytes.data(), static_cast<std::uint32_t>(hostBytes.size()));
    FileBlipStoreEntry placed;
    placed.readAt(hostIn, 12);
    placed.setBlipType(6);
    trmtest::TempDir dir;
    {
        OLEStorage storage;
        storage.create(os::fromNativePath((dir / "s").string()));
        OLEStream host;
        ASSERT_TRUE(host.create(storage, u"Table"));
        host.write(std::string(60, '-').data(), 60);
        placed.writeInPlace(host);
        storage.commit();
    }
    EXPECT_EQ(oletest::readStream(dir / "s", u"Table"),
              "----" + header(2, 6, odraw::kFBSE, 36) + std::string(2, '\x06') + fbse(5, 100).substr(2) + std::string(12, '-'));

    // Linking counts entries not in use.
    StoreEntryList entries;
    std::vector<std::unique_ptr<Blip>> blips;
    // The middle entry has no references but is given a picture all the same, so only its not
    // being in use can keep shapes away from it.
    for (std::uint32_t refs : {1u, 0u, 1u}) {
        const std::string b = fbse(5, 10, refs);
        MemoryInputStream bin(b.data(), 36);
        entries.push_back(std::make_unique<FileBlipStoreEntry>());
        entries.back()->read(bin);
        blips.push_back(std::make_unique<Blip>());
        entries.back()->setBlip(blips.back().get());
    }
    // Numbers count from 1, so 3 is the last entry. Were the unused entry skipped in counting, 3
    // would find nothing and 2 would wrongly reach the last picture. The third shape refers to its
    // picture through its fill instead of kPib.
    Drawing d(spContainer({fsp(1, 0), fopt({{odraw::kPib, 3}})}) +
              spContainer({fsp(2, 0), fopt({{odraw::kPib, 2}})}) +
              spContainer({fsp(3, 0), fopt({{odraw::kFillType, 3}, {odraw::kFillBlip, 3}})}));
    ShapeList shapes;
    TestAnchorReader reader;
    buildShapes(d.records, d.in, reader, 1, 1, shapes);
    linkShapesToStore(entries, shapes);
    EXPECT_TRUE(blips[0]->shapes().empty());
    EXPECT_TRUE(blips[1]->shapes().empty());
    EXPECT_EQ(blips[2]->shapes(), (std::vector<ShapeProperties*>{shapes[0].get(), shapes[2].get()}));
}

} // namespace
