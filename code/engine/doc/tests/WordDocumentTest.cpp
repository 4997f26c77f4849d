// The Word 97-2003 driver on hand-made documents: which documents it refuses or only looks at, the
// tables it reads (bin table, piece table, FIB), and the inline pictures it rewrites into "Data".
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "BlipPictures.h"
#include "TestSupport.h"
#include "WordBytes.h"
#include "engine/doc/BinTable.h"
#include "engine/doc/MainStream.h"
#include "engine/doc/PieceTable.h"
#include "engine/doc/TableStream.h"
#include "engine/doc/WordDocument.h"
#include "engine/errors/Exception.h"
#include "engine/ole/OLEStorage.h"
#include "engine/records/LittleEndian.h"
#include "engine/versioncheck/OldVersion.h"

using namespace wordtest;

namespace {

namespace fs = std::filesystem;

// Each test works in its own temporary directory, writing in.doc there and reading out.doc back;
// the source pictures are made once and shared by the whole suite.
class WordDocumentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pictures.make(); }
    static void TearDownTestSuite() { pictures.remove(); }
    static std::string picture(const std::string& name) { return pictures(name); }

    // Optimises in.doc into out.doc; the independent check's findings ("" when sound).
    std::string optimize(const TestSettings& settings = {}) {
        {
            // The inner block ends the document's life before the external script opens out.doc.
            QuietProgress progress;
            WordDocument doc(oletest::wide(dir / "in.doc"), oletest::wide(dir / "out.doc"), false, true);
            doc.addProgressWork(progress);
            EXPECT_TRUE(doc.optimize(settings, progress));
            doc.save();
            doc.commitOutput();
            // Asked only after the save, and kept in the fixture because the document is gone when
            // the test looks at them.
            flattened = doc.hasFlattenedObjects();
            embedded = doc.hasEmbeddedObjects();
        }
        const fs::path script = trmtest::sourceDir() / "code/engine/doc/tests/doc_check.py";
        std::vector<std::string> argv{trmtest::python(), script.string(), (dir / "out.doc").string(),
                                      (dir / "in.doc").string()};
        if (embedded) // field codes may have become SKIPIF, with or without a storage dropped
            argv.push_back("--flattened");
        return trmtest::run(argv).output;
    }
    std::string out(const std::u16string& stream) { return oletest::readStream(dir / "out.doc", stream); }

    static BlipPictures pictures;
    trmtest::TempDir dir;
    bool flattened = false, embedded = false;
};

BlipPictures WordDocumentTest::pictures;

// An inline picture between two letters: its record at Data offset 0.
Doc inlinePicture(const std::string& record) {
    Doc d;
    // The literal is split because "\x01B" would be read as the single hex escape 0x1B. Character
    // 1 is the picture's placeholder, and its run alone carries a picture location.
    d.text = "A\x01" "B\r";
    d.runs = {{0, {}}, {1, picLocation(0) + fSpec()}, {2, {}}};
    d.data = record;
    return d;
}

TEST_F(WordDocumentTest, OldOrDamagedFibIsRefused) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    // Offset 2 is nFib, 62 the count of 32-bit values and 152 the count of fc/lcb pairs. The
    // undamaged stream is 2048 bytes, while 0xFFFF pairs of 8 bytes claim 524280 and 0x8000 values
    // of 4 bytes claim 131072.
    const std::vector<Case> cases{
        {"nFib 104", [](std::string& m) { put16(m, 2, 104); }},
        {"FIB cut short", [](std::string& m) { m.resize(40); }},
        {"fc/lcb array past the stream", [](std::string& m) { put16(m, 152, 0xFFFF); }},
        {"count of 32-bit values past the stream", [](std::string& m) { put16(m, 62, 0x8000); }},
    };
    for (const Case& c : cases) {
        Built b = build(inlinePicture(pictureRecord(picture("tiny.png"), 1440, 1440)));
        c.damage(b.main);
        oletest::makeFile(dir / "in.doc", {{"WordDocument", b.main}, {"1Table", b.table}});
        try {
            // The constructor itself has to refuse the file, so reaching the next line is already
            // the failure.
            WordDocument doc(oletest::wide(dir / "in.doc"), oletest::wide(dir / "out.doc"), false, true);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const OldVersionException&) {
            // Only the nFib case may be reported as an old version; the damaged ones have to
            // arrive in the handler below.
            EXPECT_STREQ(c.what, "nFib 104");
        } catch (const Exception& e) {
            EXPECT_STRNE(c.what, "nFib 104") << e.what();
        }
    }
}

TEST_F(WordDocumentTest, DocumentsNotToRewriteHoldOnlyTheirFib) {
    // Flag 0x0004 turns on the complex answer and 0x0100 the encrypted one. 0x0200 is set in every
    // row, so that the table stream is still "1Table", the one the file holds.
    struct Case {
        std::uint16_t magic, flags;
        bool requireWordSaved, encrypted, complex, byWord, fullyRead;
    };
    // 0x6C6F: saved by another program (LibreOffice stamps it so).
    for (const Case& c : std::vector<Case>{{0x6A62, 0x0200, true, false, false, true, true},
                                           {0x6C6F, 0x0200, true, false, false, false, false},
                                           {0x6C6F, 0x0200, false, false, false, false, true},
                                           {0x6A62, 0x0204, true, false, true, true, false},
                                           {0x6A62, 0x0300, true, true, false, true, false}}) {
        Doc d = inlinePicture(pictureRecord(picture("tiny.png"), 1440, 1440));
        d.magic = c.magic;
        d.flags = c.flags;
        write(dir / "in.doc", d);
        WordDocument doc(oletest::wide(dir / "in.doc"), oletest::wide(dir / "out.doc"), false, true,
                         c.requireWordSaved);
        SCOPED_TRACE(testing::Message() << std::hex << c.magic << " " << c.flags);
        EXPECT_EQ(doc.isEncrypted(), c.encrypted);
        EXPECT_EQ(doc.isComplex(), c.complex);
        EXPECT_EQ(doc.isCreatedByWord(), c.byWord);
        EXPECT_EQ(doc.isFullyRead(), c.fullyRead);
        // With only the FIB read there is nothing to build an output from, so both calls have to
        // throw instead of writing a partial document.
        if (!c.fullyRead) {
            QuietProgress progress;
            EXPECT_THROW(doc.addProgressWork(progress), UnexpectedStructureException);
            EXPECT_THROW(doc.save(), UnexpectedStructureException);
        }
    }
}

// The table is four file offsets followed by three page numbers. n pages take 4(n + 1) + 4n bytes,
// so 28 bytes give n = 3.
TEST_F(WordDocumentTest, BinTablePageNumbersAreTheLow22BitsSigned) {
    const std::string table = u32le(0) + u32le(10) + u32le(20) + u32le(30) + u32le(5) + u32le(0x003FFFFF) +
                              u32le(0xFFC00007);
    oletest::makeFile(dir / "t.doc", {{"1Table", table}});
    OLEStorage storage;
    storage.open(oletest::wide(dir / "t.doc"));
    TableStream stream(storage, u"1Table");
    const BinTable bins(stream, 0, 28);
    ASSERT_EQ(bins.count(), 3u);
    EXPECT_EQ(bins.pageNumber(0), 5);
    // 0x003FFFFF has all low 22 bits set, which is -1 when signed; 0xFFC00007 has only higher bits
    // beside the 7, and they are dropped.
    EXPECT_EQ(bins.pageNumber(1), -1);
    EXPECT_EQ(bins.pageNumber(2), 7);
    EXPECT_THROW(bins.pageNumber(3), std::out_of_range);
    // 11 bytes hold one offset and not a whole further pair, so the count is 0. Starting at 4, the
    // 28 bytes would end at 32, past the 28 the stream has.
    EXPECT_EQ(BinTable(stream, 0, 11).count(), 0u);
    EXPECT_THROW(BinTable(stream, 4, 28), IOException);
}

// A one-byte piece stores twice its file offset with bit 0x40000000 set, so 0x800 there means
// 0x400; a two-byte piece stores the offset as it is.
TEST_F(WordDocumentTest, PieceTableMapsCompressedAndWideText) {
    // Piece 0: characters 0-2 one byte each at 0x400; piece 1: characters 3-4 two bytes each at 0x500.
    const std::string plc = u32le(0) + u32le(3) + u32le(5) + u16le(0) + u32le(0x800 | 0x40000000) + u16le(0) +
                            u16le(0) + u32le(0x500) + u16le(0);
    // The three leading zeros put the table at a non-zero stream offset. It starts with the mark
    // 0x02 and a 32-bit length: three character positions and two 8-byte piece descriptors, 28
    // bytes.
    const std::string clx = std::string(3, '\0') + "\x02" + u32le(static_cast<std::uint32_t>(plc.size())) + plc;
    oletest::makeFile(dir / "t.doc", {{"1Table", clx}});
    OLEStorage storage;
    storage.open(oletest::wide(dir / "t.doc"));
    TableStream stream(storage, u"1Table");
    PieceTable pieces;
    pieces.read(stream, 3, static_cast<std::uint32_t>(clx.size() - 3));
    // Position 5 is the end of the text and still maps, to 0x500 + 2 * (5 - 3) = 0x504; position 6
    // is the first one refused.
    for (const auto& [cp, fc] : std::vector<std::pair<std::int32_t, std::uint32_t>>{
             {0, 0x400}, {2, 0x402}, {3, 0x500}, {4, 0x502}, {5, 0x504}})
        EXPECT_EQ(pieces.fcFromCp(cp), fc) << cp;
    EXPECT_THROW(pieces.fcFromCp(-1), std::out_of_range);
    EXPECT_THROW(pieces.fcFromCp(6), std::out_of_range);
    EXPECT_TRUE(pieces.isUnicodeAt(0x100)); // before the first piece
    EXPECT_FALSE(pieces.isUnicodeAt(0x402));
    EXPECT_TRUE(pieces.isUnicodeAt(0x502));

    PieceTable none;
    // Offset 0 holds a zero instead of the 0x02 mark, so the table stays empty and nothing is
    // thrown.
    none.read(stream, 0, 10);
    EXPECT_TRUE(none.empty());
    const std::string longClx = std::string(1, '\0') + "\x02" + u32le(4000) + plc; // past the stream
    oletest::makeFile(dir / "u.doc", {{"1Table", longClx}});
    OLEStorage other;
    other.open(oletest::wide(dir / "u.doc"));
    TableStream longStream(other, u"1Table");
    // The 9 bytes given as the size do lie in the stream; it is the inner length of 4000 that runs
    // out of it.
    EXPECT_THROW(none.read(longStream, 1, 9), IOException);
}

TEST_F(WordDocumentTest, DrawingGroupGrowthMovesEveryLaterOffset) {
    // A FIB of Word 2007 (183 pairs): pairs past the Word 97 ones move too; pair 87 is a time.
    std::string m(2048, '\0');
    put16(m, 0, 0xA5EC);
    put16(m, 2, 0x0112);
    put16(m, 32, 14);
    put16(m, 62, 22);
    put16(m, 152, 183);
    auto pair = [&](std::uint32_t n, std::uint32_t fc, std::uint32_t lcb) {
        put32(m, kRgFcLcb + 8 * n, fc);
        put32(m, kRgFcLcb + 8 * n + 4, lcb);
    };
    // DggInfo covers 1000 to 1200. Pair 12 lies before it and stays, pair 40 starts exactly at its
    // end and moves, and DggInfo itself keeps its offset but grows from 200 to 216.
    pair(50, 1000, 200); // DggInfo
    pair(12, 500, 12);
    pair(40, 1200, 30);
    // Taken for an offset, this value would lie after DggInfo, and adding 16 would wrap it to 0.
    pair(87, 0xFFFFFFF0, 0);
    pair(170, 1300, 4);
    oletest::makeFile(dir / "in.doc", {{"WordDocument", m}});
    {
        OLEStorage storage;
        storage.open(oletest::wide(dir / "in.doc"));
        storage.create(oletest::wide(dir / "out.doc"));
        MainStream main(storage);
        // The shift patches the output, so the copy has to exist first.
        main.copyAll(storage);
        main.shiftOffsetsAfterDrawingGroup(16);
        // Taking 1000 from a DggInfo of about 200 bytes would leave a negative length. The values
        // checked below are those of the first shift alone, so the refused one must leave them
        // untouched.
        EXPECT_THROW(main.shiftOffsetsAfterDrawingGroup(-1000), UnexpectedStructureException);
        storage.commit();
    }
    const std::string o = out(u"WordDocument");
    auto fc = [&](std::uint32_t n) { return le::u32(reinterpret_cast<const std::uint8_t*>(o.data()) + kRgFcLcb + 8 * n); };
    auto lcb = [&](std::uint32_t n) { return le::u32(reinterpret_cast<const std::uint8_t*>(o.data()) + kRgFcLcb + 8 * n + 4); };
    EXPECT_EQ(fc(50), 1000u);
    EXPECT_EQ(lcb(50), 216u);
    EXPECT_EQ(fc(12), 500u);
    EXPECT_EQ(fc(40), 1216u);
    EXPECT_EQ(fc(87), 0xFFFFFFF0u);
    EXPECT_EQ(fc(170), 1316u);
}

// The picture's record as the output holds it, with the checks every rewritten record must pass.
struct WrittenPicture {
    std::uint32_t location = 0, lcb = 0, blipSize = 0;
    std::string png;
};

// Follows the chain a reader would: the run's CHPX gives the location in "Data", the PICF there
// leads to the shape container, and the store entry with its BLIP comes right after that.
WrittenPicture writtenPicture(const std::string& main, const std::string& data, std::uint32_t chpxPage,
                              std::size_t run = 1) {
    // The run's CHPX holds sprmCPicLocation first.
    const auto* page = reinterpret_cast<const std::uint8_t*>(main.data()) + 512 * chpxPage;
    // The page's last byte is its run count. The run count plus one 4-byte offsets come first,
    // then one byte per run with half the CHPX's position: with 3 runs, run 1 has its byte at 17.
    const std::uint32_t chpx = 2u * page[4 * (page[511] + 1) + run];
    WrittenPicture w;
    // Skips the CHPX's length byte and the two-byte SPRM code to reach the operand.
    w.location = le::u32(page + chpx + 3);
    const auto* d = reinterpret_cast<const std::uint8_t*>(data.data());
    EXPECT_LE(std::uint64_t(w.location) + 68, data.size());
    w.lcb = le::u32(d + w.location);
    // The record has to end where "Data" ends, so leftover bytes of the larger original would show
    // here.
    EXPECT_EQ(std::uint64_t(w.location) + w.lcb, data.size());
    // The 16-bit value at 4 is the size of the PICF itself, 68 as built, and the shape container
    // follows it.
    const std::uint32_t container = w.location + le::u16(d + w.location + 4);
    EXPECT_EQ(le::u16(d + container + 2), 0xF004);
    const std::uint32_t fbse = container + 8 + le::u32(d + container + 4);
    EXPECT_EQ(le::u16(d + fbse + 2), 0xF007);
    w.blipSize = le::u32(d + fbse + 8 + 20);
    // The entry has 36 fixed bytes and then the BLIP, whose size is stored once more at body
    // offset 20; both lengths have to agree after the rewrite.
    EXPECT_EQ(le::u32(d + fbse + 4), 36 + w.blipSize);
    EXPECT_EQ(le::u32(d + fbse + 8 + 28), container - w.location); // foDelay: the shape's offset in the record
    EXPECT_EQ(fbse + 8 + 36 + w.blipSize, w.location + w.lcb);
    // The image starts 25 bytes into the BLIP, after its 8-byte record header, the 16-byte
    // identifier and one more byte.
    w.png = data.substr(fbse + 8 + 36 + 25);
    return w;
}

std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& png) {
    // A PNG has an 8-byte signature, then the length and type of IHDR; width and height follow at
    // 16 and 20, big-endian, unlike the values in the document.
    const auto* p = reinterpret_cast<const std::uint8_t*>(png.data()) + 16;
    return {std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3],
            std::uint32_t(p[4]) << 24 | p[5] << 16 | p[6] << 8 | p[7]};
}

TEST_F(WordDocumentTest, InlinePictureIsResampledToItsShownSizeAndItsRecordRebuilt) {
    TestSettings settings;
    // Without JPEG the result stays a PNG, whose dimensions pngSize can read.
    settings.jpeg = false;
    struct Case {
        std::int16_t dxa, dya;
        std::uint16_t mx, my;
        std::uint32_t width, height; // at 96 pixels per inch
    };
    // Goals are in twips, 1440 to the inch, and scales in thousandths: 2880 at 500 is 1440, one
    // inch or 96 pixels, and 1080 is 72. A scale of 0 counts as full size, for each axis on its
    // own.
    for (const Case& c : std::vector<Case>{{1440, 1080, 0, 0, 96, 72}, {2880, 2160, 500, 500, 96, 72}, {2880, 1080, 500, 0, 96, 72}}) {
        SCOPED_TRACE(c.dxa);
        const Doc d = inlinePicture(pictureRecord(picture("photo.png"), c.dxa, c.dya, c.mx, c.my));
        const Built b = write(dir / "in.doc", d);
        EXPECT_EQ(optimize(settings), "");
        const std::string main = out(u"WordDocument");
        EXPECT_EQ(text(main, false, d.text.size()), d.text);
        const WrittenPicture w = writtenPicture(main, out(u"Data"), b.chpxPage);
        EXPECT_LT(w.lcb, d.data.size());
        EXPECT_EQ(pngSize(w.png), std::make_pair(c.width, c.height));
    }
}

TEST_F(WordDocumentTest, PicturesOfTheLastDrawingOfDggInfoAreResampled) {
    // Word ends the last drawing exactly where DggInfo ends. Shapes without an anchor entry show
    // their picture one inch square: 96 x 96 pixels. A group whose own shape has no anchor record
    // (LibreOffice writes none) is placed by its anchor table entry alone, or by none.
    TestSettings settings;
    settings.jpeg = false;
    const std::string photo = picture("photo.png");
    struct Case {
        const char* what;
        DrawingLayer layer;
        std::uint32_t pixels = 96;
    };
    // An empty first drawing leaves the picture to the last one, so the case fails if that one is
    // not read. The anchor entry of 720 twips is half an inch, which the child fills, hence 48
    // pixels.
    const std::vector<Case> cases{
        {"one drawing", {{photo}, {{1}}, ""}},
        {"the picture only in the last of two drawings", {{photo}, {{}, {1}}, ""}},
        {"DggInfo followed by more of the table", {{photo}, {{}, {1}}, "more of the table"}},
        {"a group half an inch square by its anchor entry", {{photo}, {{1}}, "", true, {0, 0, 720, 720}}, 48},
        {"a group placed by nothing", {{photo}, {{1}}, "", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Doc d;
        d.text = "A\r";
        d.drawing = c.layer;
        const Built b = write(dir / "in.doc", d);
        EXPECT_EQ(optimize(settings), "");
        const std::string main = out(u"WordDocument"), table = out(u"1Table");
        // The pictures lie in "WordDocument", so that is the stream to get smaller.
        EXPECT_LT(main.size(), b.main.size());
        // The table keeps its length and what follows DggInfo.
        ASSERT_EQ(table.size(), b.table.size());
        EXPECT_EQ(table.substr(table.size() - c.layer.afterDrawings.size()), c.layer.afterDrawings);
        // The header bytes of a store entry: version 2 and instance 6 make 0x0062, and the type is
        // 0xF007. The explicit length 4 is needed because the literal contains a zero byte.
        const std::size_t fbse = table.find(std::string("\x62\x00\x07\xF0", 4));
        ASSERT_NE(fbse, std::string::npos);
        // The delay offset is at 28 in the entry's body. It has to point at the BLIP's new place
        // in "WordDocument", which the next check proves by finding a PNG there.
        const std::uint32_t delay = le::u32(reinterpret_cast<const std::uint8_t*>(table.data()) + fbse + 8 + 28);
        EXPECT_EQ(pngSize(main.substr(delay + 25)), std::make_pair(c.pixels, c.pixels));
    }
}

TEST_F(WordDocumentTest, WideTextKeepsItsPicturesAndText) {
    Doc d = inlinePicture(pictureRecord(picture("photo.png"), 1440, 1080));
    // Two bytes per character shift the file offsets of the runs and of the text, so the picture
    // is found only if the width is taken into account.
    d.unicode = true;
    const Built b = write(dir / "in.doc", d);
    EXPECT_EQ(optimize(), "");
    const std::string main = out(u"WordDocument");
    EXPECT_EQ(text(main, true, d.text.size()), d.text);
    EXPECT_LT(writtenPicture(main, out(u"Data"), b.chpxPage).lcb, d.data.size());
}

TEST_F(WordDocumentTest, DataReferencesNotUnderstoodKeepDataWhole) {
    // A data record that claims more than "Data" holds: it cannot move, so "Data" is copied as it
    // is. A CHPX that ends inside the operand of sprmCPicLocation references nothing.
    const std::string picture = pictureRecord(WordDocumentTest::picture("tiny.png"), 1440, 1440);
    // The second value is four bytes long: the SPRM code and only half of its operand. The size 4
    // tells the two cases apart below.
    for (const std::string& grpprl : {picLocation(0) + fData() + fSpec(), picLocation(0).substr(0, 4)}) {
        // For the first case the record's leading length is replaced by 100000, more than the
        // stream holds.
        Doc d = inlinePicture(grpprl.size() == 4 ? picture : u32le(100000) + picture.substr(4));
        d.runs[1].grpprl = grpprl;
        write(dir / "in.doc", d);
        EXPECT_EQ(optimize(), "");
        // Compared as whole streams, so a single changed picture location would fail the test.
        EXPECT_EQ(out(u"WordDocument"), build(d).main);
        if (grpprl.size() != 4) {
            EXPECT_EQ(out(u"Data"), d.data);
        }
    }
}

// An embedded object: the field " EMBED Word.Picture.8 " (22 characters of code) whose result is
// an inline picture, its storage "_1234", and one more object that no field shows.
Doc embeddedObject(const std::string& picture, const std::string& code, std::uint16_t objInfo) {
    Doc d;
    // Field begin 0x13, the code, separator 0x14, the picture character, field end 0x15. With 22
    // characters of code these lie at 0, 23, 24 and 25.
    d.text = "\x13" + code + "\x14\x01\x15\r";
    const auto separator = static_cast<std::uint32_t>(code.size() + 1);
    // The separator's run names the object: 1234 is the number in the storage name "_1234". The
    // picture's run has a location of its own, 0 in "Data".
    d.runs = {{0, {}}, {separator, fOle2() + picLocation(1234)}, {separator + 1, picLocation(0) + fSpec()},
              {separator + 2, {}}};
    d.fields = {{0, 0x13, 58}, {separator, 0x14}, {separator + 2, 0x15}};
    d.data = picture;
    d.extra = {{"ObjectPool/_1234/\x03ObjInfo", u16le(objInfo) + u16le(3)},
               {"ObjectPool/_1234/CONTENTS", "object"},
               {"ObjectPool/_99/CONTENTS", "unshown"}};
    return d;
}

TEST_F(WordDocumentTest, EmbeddedObjectsShownAsContentBecomePictures) {
    const std::string embed = " EMBED Word.Picture.8 ";
    // Padded to the 22 characters of the EMBED code, since the code is overwritten in place and no
    // text may move. " EMBED X " has 9 characters, too few for the 13 needed.
    const std::string skipIf = " SKIPIF 1 < 0" + std::string(9, ' ');
    struct Case {
        const char* what;
        std::function<void(Doc&)> change;
        bool flatten;
        bool embedded, flattened; // the answers after the save
        std::string code;          // the field code afterwards
    };
    // The two answers are separate: in the last case the code is rewritten, but with no object
    // location on the separator's run no storage is dropped, and flattened stays false.
    const std::vector<Case> cases{
        {"flattened", [](Doc&) {}, true, true, true, skipIf},
        {"flattened in 16-bit text", [](Doc& d) { d.unicode = true; }, true, true, true, skipIf},
        {"not asked", [](Doc&) {}, false, true, false, embed},
        {"mail-merge main document", [](Doc& d) { d.dopFlags = 0x0004; }, true, true, false, embed},
        {"shown as an icon", [](Doc& d) { d.extra["ObjectPool/_1234/\x03ObjInfo"] = u16le(0x40) + u16le(3); },
         true, false, false, embed},
        {"table points beside the field", [](Doc& d) { d.fields[0].cp = 1; }, true, false, false, embed},
        {"code shorter than SKIPIF", [](Doc& d) { d = embeddedObject(d.data, " EMBED X ", 0); }, true, false,
         false, " EMBED X "},
        {"object the walk did not see: code rewritten, storage kept",
         [](Doc& d) { d.runs[1].grpprl.clear(); }, true, true, false, skipIf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Doc d = embeddedObject(pictureRecord(picture("photo.png"), 1440, 1080), embed, 0);
        // Runs before the file is written and may replace the whole document, so the expectations
        // below use d as changed.
        c.change(d);
        const Built b = write(dir / "in.doc", d);
        TestSettings settings;
        settings.flatten = c.flatten;
        EXPECT_EQ(optimize(settings), "");
        EXPECT_EQ(embedded, c.embedded);
        EXPECT_EQ(flattened, c.flattened);
        const std::string main = out(u"WordDocument");
        const std::string expected = "\x13" + c.code + d.text.substr(1 + c.code.size());
        EXPECT_EQ(text(main, d.unicode, d.text.size()), expected);
        const bool rewritten = c.code == skipIf;
        // The field's type in the table has to change together with its code, from 58 to 43, or
        // the two would disagree.
        EXPECT_EQ(out(u"1Table")[b.fltPosition], rewritten ? 43 : 58);
        const auto elements = oletest::listFile(dir / "out.doc");
        auto has = [&](const std::string& e) { return std::count(elements.begin(), elements.end(), e) == 1; };
        // The shown object's storage goes exactly when the document reports flattening; the object
        // no field shows has to survive in each case.
        EXPECT_EQ(has("ObjectPool/_1234/CONTENTS"), !c.flattened);
        EXPECT_TRUE(has("ObjectPool/_99/CONTENTS"));
        EXPECT_LT(writtenPicture(main, out(u"Data"), b.chpxPage, 2).lcb, d.data.size()); // the result is optimised
    }
}

} // namespace
