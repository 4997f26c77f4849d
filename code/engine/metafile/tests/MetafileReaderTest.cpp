#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/metafile/EMFReader.h"
#include "engine/metafile/WMFReader.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/MemoryInputStream.h"
#include "engine/streams/StreamDecorators.h"
#include "MetafileBuilder.h"
#include "platform/os/Text.h"

using namespace metafiletest;

namespace {

constexpr std::uint32_t kSrcCopy = 0x00CC0020;

template <class Reader>
struct Parsed {
    explicit Parsed(Bytes b) : bytes(std::move(b)), stream(bytes.data(), std::uint32_t(bytes.size())), reader(stream) {}
    Bytes bytes;
    MemoryInputStream stream;
    Reader reader;
};

std::string readAll(const TempFilePtr& file) {
    std::ifstream in(os::utf16ToUtf8(file->getPath()).value(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t le32(const std::string& s, std::size_t at) {
    return std::uint8_t(s[at]) | std::uint8_t(s[at + 1]) << 8 | std::uint8_t(s[at + 2]) << 16 |
           std::uint32_t(std::uint8_t(s[at + 3])) << 24;
}

// The extracted file is a BMP file header followed by the bitmap exactly as the metafile held it.
void expectBmpOf(const TempFilePtr& file, const Dib& dib) {
    ASSERT_TRUE(file);
    const std::string bmp = readAll(file);
    ASSERT_EQ(bmp.size(), 14 + dib.bytes.size());
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(le32(bmp, 2), bmp.size());
    EXPECT_EQ(le32(bmp, 10), 14 + dib.infoBytes);
    EXPECT_EQ(bmp.substr(14), dib.bytes);
}

const Dib kDib = makeDib(40, 30);

} // namespace

TEST(EMFReader, SingleBitmapFillingTheBoundsIsExtractedWhole) {
    Parsed<EMFReader> p(Emf().stretchDIBits(kDib, 0, 0, 40, 30).build());
    ASSERT_TRUE(p.reader.extractBitmap());
    EXPECT_EQ(p.reader.getResultRectangle(), QVIntRectangle(0, 0, 40, 30));
    expectBmpOf(p.reader.getBitmapFile(), kDib);
}

TEST(EMFReader, WhatIsDrawnAfterTheBitmapDecides) {
    struct Case {
        const char* name;
        std::uint32_t type;
        bool afterBitmap;
        bool extracted;
    };
    const Case cases[] = {
        {"rectangle after", 43, true, false},
        {"rectangle before", 43, false, true},
        {"polyline after", 4, true, false},
        {"polyline16 after", 87, true, false},
        {"bit-block transfer after", 76, true, false},
        {"alpha blend after", 114, true, false},
        {"region inversion after", 73, true, false},
        {"text after", 84, true, false},
        {"state record after", 37, true, true}, // select object draws nothing
    };
    for (const Case& c : cases) {
        Emf emf;
        if (!c.afterBitmap)
            emf.record(c.type, {0, 0, 10, 10});
        emf.stretchDIBits(kDib, 0, 0, 40, 30);
        if (c.afterBitmap)
            emf.record(c.type, {0, 0, 10, 10});
        Parsed<EMFReader> p(emf.build());
        EXPECT_EQ(p.reader.extractBitmap(), c.extracted) << c.name;
    }
}

TEST(EMFReader, RefusesWhatItDoesNotFollow) {
    struct Case {
        const char* name;
        Emf emf;
    };
    Case cases[] = {
        {"EMF+ dual", Emf().emfPlusComment(true).stretchDIBits(kDib, 0, 0, 40, 30)},
        {"EMF+ only", Emf().emfPlusComment(false).stretchDIBits(kDib, 0, 0, 40, 30)},
        {"world transform", Emf().record(35, {1, 0, 0, 1, 0, 0}).stretchDIBits(kDib, 0, 0, 40, 30)},
        {"not a source copy", Emf().stretchDIBits(kDib, 0, 0, 40, 30, 0x00EE0086)},
        {"palette indices", Emf().stretchDIBits(makeDib(40, 30, 8), 0, 0, 40, 30, kSrcCopy, 1)},
        {"no bitmap", Emf().record(43, {0, 0, 10, 10})},
        {"bitmap smaller than the bounds", Emf().stretchDIBits(kDib, 0, 0, 20, 15)},
        {"mirrored", Emf().stretchDIBits(kDib, 40, 0, -40, 30)},
        {"unknown mapping mode", Emf().record(17, {2}).stretchDIBits(kDib, 0, 0, 40, 30)},
        // Anisotropic mapping before any extent is set: the window has no size.
        {"empty window", Emf().record(17, {8}).stretchDIBits(kDib, 0, 0, 40, 30)},
    };
    for (Case& c : cases) {
        Parsed<EMFReader> p(c.emf.build());
        EXPECT_FALSE(p.reader.extractBitmap()) << c.name;
        EXPECT_FALSE(p.reader.getBitmapFile()) << c.name;
    }
    Parsed<EMFReader> plus(Emf().emfPlusComment(true).build());
    EXPECT_TRUE(plus.reader.isEmfPlusDual());
}

TEST(EMFReader, MapsTheDestinationThroughWindowAndViewport) {
    // 400 x 300 logical units onto 40 x 30 device units; the origins move both.
    Emf emf;
    emf.record(17, {8})
        .record(10, {100, 50})  // window origin
        .record(9, {400, 300})  // window extent
        .record(12, {0, 0})     // viewport origin
        .record(11, {40, 30})   // viewport extent
        .record(33, {})         // save, change, restore: the change must not stick
        .record(10, {0, 0})
        .record(34, {-1})
        .stretchDIBits(kDib, 100, 50, 400, 300);
    Parsed<EMFReader> p(emf.build());
    ASSERT_TRUE(p.reader.extractBitmap());
    EXPECT_EQ(p.reader.getResultRectangle(), QVIntRectangle(0, 0, 40, 30));

    // The origin set after the extent keeps the extent.
    Emf late;
    late.record(17, {8}).record(9, {400, 300}).record(10, {100, 50}).record(11, {40, 30}).stretchDIBits(kDib, 100, 50, 400, 300);
    Parsed<EMFReader> q(late.build());
    EXPECT_TRUE(q.reader.extractBitmap());

    // Scaling the viewport by 1/2 leaves a bitmap that no longer fills the bounds.
    Emf scaled;
    scaled.record(17, {8}).record(9, {400, 300}).record(11, {40, 30}).record(31, {1, 2, 1, 2}).stretchDIBits(kDib, 0, 0, 400, 300);
    Parsed<EMFReader> r(scaled.build());
    EXPECT_FALSE(r.reader.extractBitmap());
}

TEST(EMFReader, BitmapBeyondTheBoundsIsCutToTheVisiblePart) {
    Emf emf;
    emf.bounds[2] = 19; // 20 x 15 device units visible of a 40 x 30 drawing
    emf.bounds[3] = 14;
    emf.stretchDIBits(kDib, 0, 0, 40, 30);
    Parsed<EMFReader> p(emf.build());
    ASSERT_TRUE(p.reader.extractBitmap());
    // right fraction (40 - 19) / 40, bottom (30 - 14) / 30, both rounded half away from zero
    EXPECT_EQ(p.reader.getResultRectangle(), QVIntRectangle(0, 0, 19, 14));
}

TEST(EMFReader, EightBitBitmapWithoutColourCountGetsAFullPalette) {
    const Dib dib = makeDib(40, 30, 8);
    ASSERT_EQ(dib.infoBytes, 40u + 1024u);
    Parsed<EMFReader> p(Emf().stretchDIBits(dib, 0, 0, 40, 30).build());
    ASSERT_TRUE(p.reader.extractBitmap());
    expectBmpOf(p.reader.getBitmapFile(), dib);
}

TEST(EMFReader, BitmapClaimingMoreThanItsRecordIsNotExtracted) {
    // The header's image size says more bytes than the record holds.
    const Dib dib = makeDib(40, 30, 24, 0, 1000000);
    Parsed<EMFReader> p(Emf().stretchDIBits(dib, 0, 0, 40, 30).build());
    EXPECT_FALSE(p.reader.extractBitmap());
}

TEST(EMFReader, MalformedRecordsThrow) {
    const Bytes good = Emf().stretchDIBits(kDib, 0, 0, 40, 30).build();
    auto parse = [](const Bytes& bytes) {
        MemoryInputStream in(bytes.data(), std::uint32_t(bytes.size()));
        EMFReader reader(in);
    };
    EXPECT_NO_THROW(parse(good));

    Bytes tooSmall = good; // first record after the header says it is 4 bytes long
    tooSmall[88 + 4] = 4;
    tooSmall[88 + 5] = tooSmall[88 + 6] = tooSmall[88 + 7] = 0;
    EXPECT_THROW(parse(tooSmall), InvalidMetafileException);

    Bytes pastEnd = good; // a record that runs past the metafile's total size
    pastEnd[88 + 6] = 0x10;
    EXPECT_THROW(parse(pastEnd), InvalidMetafileException);

    // A record shorter than the fields its type has.
    Emf shortRecord;
    Bytes r;
    put32(r, 9);
    put32(r, 12);
    put32(r, 400);
    shortRecord.raw(r);
    EXPECT_THROW(parse(shortRecord.build()), InvalidMetafileException);

    EXPECT_THROW(parse(good.substr(0, good.size() - 30)), IOException); // the end of data or a seek past it
    EXPECT_THROW(parse(good.substr(0, 50)), IOException); // the end of data or a seek past it

    // Restoring more states than were saved is ignored, not a crash.
    EXPECT_NO_THROW(parse(Emf().record(34, {-1}).record(34, {-1}).build()));
}

TEST(WMFReader, SingleBitmapFillingTheWindowIsExtracted) {
    for (bool placeable : {true, false}) {
        Wmf wmf;
        wmf.placeable = placeable;
        wmf.windowOrg(0, 0).windowExt(40, 30).stretchDIB(kDib, 0, 0, 40, 30);
        Parsed<WMFReader> p(wmf.build());
        EXPECT_EQ(p.reader.hasPlaceableHeader(), placeable);
        ASSERT_TRUE(p.reader.extractBitmap()) << placeable;
        EXPECT_EQ(p.reader.getResultRectangle(), QVIntRectangle(0, 0, 40, 30));
        expectBmpOf(p.reader.getBitmapFile(), kDib);
    }
}

TEST(WMFReader, RefusesWhatItDoesNotFollow) {
    struct Case {
        const char* name;
        Wmf wmf;
    };
    Case cases[] = {
        {"viewport origin", Wmf().windowExt(40, 30).record(0x020D, {5, 5}).stretchDIB(kDib, 0, 0, 40, 30)},
        {"bit-block transfer", Wmf().windowExt(40, 30).stretchDIB(kDib, 0, 0, 40, 30).record(0x0922, {0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"rectangle after", Wmf().windowExt(40, 30).stretchDIB(kDib, 0, 0, 40, 30).record(0x041B, {0, 0, 10, 10})},
        {"region inversion after", Wmf().windowExt(40, 30).stretchDIB(kDib, 0, 0, 40, 30).record(0x012A, {0})},
        {"drawing before the window extent", Wmf().record(0x041B, {0, 0, 10, 10}).windowExt(40, 30).stretchDIB(kDib, 0, 0, 40, 30)},
        {"no window extent", Wmf().stretchDIB(kDib, 0, 0, 40, 30)},
        {"viewport origin offset", Wmf().windowExt(40, 30).record(0x0211, {3, 3}).stretchDIB(kDib, 0, 0, 40, 30)},
        {"window scaled", Wmf().windowExt(40, 30).record(0x0410, {1, 2, 1, 2}).stretchDIB(kDib, 0, 0, 40, 30)},
        {"mirrored", Wmf().windowExt(40, 30).stretchDIB(kDib, 40, 0, -40, 30)},
        {"not a source copy", Wmf().windowExt(40, 30).stretchDIB(kDib, 0, 0, 40, 30, 0x00EE0086)},
        {"bitmap smaller than the window", Wmf().windowExt(40, 30).stretchDIB(kDib, 0, 0, 20, 15)},
    };
    for (Case& c : cases) {
        Parsed<WMFReader> p(c.wmf.build());
        EXPECT_FALSE(p.reader.extractBitmap()) << c.name;
    }
}

TEST(WMFReader, WindowOriginAndCutting) {
    // A window that starts at (-50, -50): the bitmap drawn there fills it.
    Parsed<WMFReader> p(Wmf().windowOrg(-50, -50).windowExt(40, 30).stretchDIB(kDib, -50, -50, 40, 30).build());
    ASSERT_TRUE(p.reader.extractBitmap());
    EXPECT_EQ(p.reader.getResultRectangle(), QVIntRectangle(0, 0, 40, 30));

    // Bitmap twice the window's size: only its top-left quarter shows.
    Parsed<WMFReader> q(Wmf().windowOrg(-50, -50).windowExt(20, 15).stretchDIB(kDib, -50, -50, 40, 30).build());
    ASSERT_TRUE(q.reader.extractBitmap());
    EXPECT_EQ(q.reader.getResultRectangle(), QVIntRectangle(0, 0, 20, 15));
}

TEST(WMFReader, MalformedRecordsThrow) {
    auto parse = [](const Bytes& bytes) {
        MemoryInputStream in(bytes.data(), std::uint32_t(bytes.size()));
        WMFReader reader(in);
    };
    Wmf zero;
    Bytes r;
    put32(r, 0); // a record of no words would never advance
    put16(r, 0x0201);
    zero.records.push_back(r);
    EXPECT_THROW(parse(zero.build()), InvalidMetafileException);

    const Bytes good = Wmf().windowExt(40, 30).stretchDIB(kDib, 0, 0, 40, 30).build();
    EXPECT_NO_THROW(parse(good));
    EXPECT_THROW(parse(good.substr(0, good.size() - 100)), IOException); // the end of data or a seek past it
    EXPECT_THROW(parse(good.substr(0, 10)), IOException); // the end of data or a seek past it
}

TEST(MetafileReaders, RealMetafilesNeverCrash) {
    TRM_REQUIRE_CORPUS("images");
    int extracted = 0;
    for (const auto& path : trmtest::corpusFiles("images", {".emf", ".wmf"})) {
        const std::string bytes = trmtest::readFile(path);
        MemoryInputStream in(bytes.data(), std::uint32_t(bytes.size()));
        try {
            std::unique_ptr<MetafileReader> reader;
            if (path.extension() == ".emf")
                reader = std::make_unique<EMFReader>(in);
            else
                reader = std::make_unique<WMFReader>(in);
            extracted += reader->extractBitmap();
        } catch (const Exception& e) {
            ADD_FAILURE() << path << ": " << e.what(); // the corpus files are well formed
        }
    }
    RecordProperty("extracted", extracted);
}
