// The workbook stream: substreams and their end, refusals with their reasons, sheet drawings
// joined over their OBJ records, and embedded objects flattened with every stream position kept.
#include <gtest/gtest.h>

#include "BlipPictures.h"
#include "DrawingBytes.h"
#include "OleTestFiles.h"
#include "XlsBytes.h"
#include "engine/errors/Exception.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/records/LittleEndian.h"
#include "engine/xls/Excel.h"
#include "engine/xls/WorkBook.h"
#include "TestSupport.h"

using namespace xlstest;
using namespace oletest;

namespace {

namespace fs = std::filesystem;

// The smallest sheet substream, a BOF closed at once by its EOF.
std::string sheetRecords() { return bof() + eof(); }

// Globals pointing at one sheet, then the sheet.
std::string workbookWith(const std::string& sheet) {
    const std::string globalsTail = eof();
    // BOUNDSHEET stores the stream position of its sheet's BOF. The record is as long for any
    // position, so boundsheet(0) serves to measure it: 20 + 12 + 4 puts the sheet at 36.
    const std::uint32_t sheetAt = std::uint32_t(bof().size() + boundsheet(0).size() + globalsTail.size());
    return bof() + boundsheet(sheetAt) + globalsTail + sheet;
}

// What opening the stream gives: "ok N sheets", "encrypted", or the failure's text.
std::string openStream(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& elements) {
    // The same book.xls is written again on each call, so a result belongs to the latest elements
    // only.
    const fs::path file = dir / "book.xls";
    makeFile(file, elements);
    // Success and failure both become text, which lets one table hold every expected result.
    // Encryption is asked about before the sheet count.
    try {
        Excel excel(wide(file), wide(dir / "out.xls"), false, true);
        if (excel.isEncrypted())
            return "encrypted";
        return "ok " + std::to_string(excel.workBook()->sheetCount()) + " sheets";
    } catch (const Exception& e) {
        return e.what();
    }
}

TEST(WorkBook, SubstreamsEndAndRefusals) {
    trmtest::TempDir dir;
    const std::string two = workbookWith(sheetRecords());
    const std::string filepass = rec(0x002F, std::string(6, '\0'));
    // In the FILEPASS case the second BOF has no EOF, so the answer "encrypted" shows that reading
    // ended at FILEPASS. "Record past the end" keeps 6 of the 8 bytes of a record: its header
    // promises 4 bytes of data and 2 are there. The Excel 5 case differs from the first in nothing
    // but the stream's name, Book.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> elements;
        std::string expected;
    } cases[] = {
        {"last EOF followed by nothing", {{"Workbook", two}}, "ok 1 sheets"},
        {"last EOF followed by zeros", {{"Workbook", two + std::string(100, '\0')}}, "ok 1 sheets"},
        {"records after the last EOF are read", {{"Workbook", two + sheetRecords()}}, "ok 2 sheets"},
        {"one EOF too many", {{"Workbook", two + eof()}}, "Too many BIFF EOFs"},
        {"one BOF too many", {{"Workbook", bof() + two}}, "Unbalanced BOF/EOF BIFF records"},
        {"FILEPASS stops reading", {{"Workbook", bof() + filepass + bof()}}, "encrypted"},
        {"record past the end", {{"Workbook", bof() + rec(0x0085, "abcd").substr(0, 6)}}, "Record length error"},
        {"stream ends without EOF", {{"Workbook", bof()}}, "Record length error"},
        {"Excel 5 workbook", {{"Book", two}}, "Old version of Excel"},
    };
    // The expected text may be just a part of the message. The second openStream runs only when
    // the check fails, to show what came back.
    for (const auto& c : cases)
        EXPECT_NE(openStream(dir.path(), c.elements).find(c.expected), std::string::npos)
            << c.what << ": " << openStream(dir.path(), c.elements);
}

// A sheet with two shapes whose drawing goes on after each shape's OBJ record.
std::string sheetWithObjects(const std::string& obj1, const std::string& obj2) {
    // The container lengths in the first piece already count the second shape, so that piece can't
    // be parsed alone: a reader has to join both MSODRAWING records across the OBJ between them.
    const std::string first = shape(1025), second = shape(1026);
    // The group's own shape, 1024, comes before the two real ones.
    const std::string patriarch =
        container(0xF004, odr(0x0001, 0xF009, std::string(16, '\0')) + odr(0x0002, 0xF00A, u32(1024) + u32(0x005)));
    const std::string spgr = container(0xF003, patriarch + first + second);
    const std::string dg = container(0xF002, odr(0x0010, 0xF008, u32(2) + u32(1026)) + spgr);
    // Cut after the first shape: DgContainer, FDG, SpgrContainer header and the first shape.
    const std::size_t cut = dg.size() - second.size();
    return bof() + rec(0x00EC, dg.substr(0, cut)) + rec(0x005D, obj1) + rec(0x00EC, dg.substr(cut)) + rec(0x005D, obj2) + eof();
}

// What a run leaves behind: the driver's own two flags, then the element list and the workbook
// stream read back from the written file.
struct Outcome {
    bool embedded = false, flattened = false;
    std::vector<std::string> elements;
    std::string workbook;
};

// Runs the driver from hand-made elements to a finished file. The names in dir are fixed, so the
// next call overwrites objects-out.xls; whatever checks that file must run before then.
Outcome optimize(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& elements, bool flatten) {
    const fs::path in = dir / "objects.xls", out = dir / "objects-out.xls";
    makeFile(in, elements);
    drawingtest::TestSettings settings;
    settings.flatten = flatten;
    drawingtest::QuietProgress progress;
    Outcome run;
    {
        Excel excel(wide(in), wide(out), false, true);
        EXPECT_TRUE(excel.optimize(settings, progress));
        excel.save();
        excel.commitOutput();
        // Read while the driver still exists; the block ends right after.
        run.embedded = excel.hasEmbeddedObjects();
        run.flattened = excel.hasFlattenedObjects();
    }
    // The driver is gone by now, so this reads the file as it was left on disk.
    run.elements = listFile(out);
    run.workbook = readStream(out, u"Workbook");
    return run;
}

// Returns what the script printed; the callers take an empty string to mean that nothing was found
// wrong.
std::string checkStructure(const fs::path& file) {
    const auto script = trmtest::sourceDir() / "code/engine/xls/tests/xls_check.py";
    return trmtest::run({trmtest::python(), script.string(), file.string()}).output;
}

// Three runs over nearly the same file: flattening off, flattening on without a CompObj stream,
// and flattening on with it. The first two must give the stream back byte for byte, and the last
// must cut the object's OBJ record and correct whatever pointed past the cut.
TEST(WorkBook, FlatteningCutsTheObjectDropsItsStorageAndMovesLaterSheets) {
    trmtest::TempDir dir;
    const std::string obj = objData(0x12AB, "Word.Document.8");
    // A second object with no embedded data, 22 + 4 = 26 bytes long, which has to come through
    // untouched.
    const std::string plain = ftCmo() + sub(0x00, "");
    const std::string sheet1 = sheetWithObjects(obj, plain);
    // Globals with two BOUNDSHEETs, then a sheet with the object and an empty sheet.
    const std::uint32_t globals = std::uint32_t(bof().size() + 2 * boundsheet(0).size() + eof().size());
    const std::string stream = bof() + boundsheet(globals) + boundsheet(globals + std::uint32_t(sheet1.size())) + eof() +
                               sheet1 + sheetRecords();
    const std::vector<std::pair<std::string, std::string>> base = {
        {"Workbook", stream}, {"MBD000012AB/", ""}, {"MBD000012AB/x", "data"}};
    auto withCompObj = base;
    // The literal is split because a hex escape takes in every hex digit after it: in one piece,
    // the C of CompObj would become part of the escape.
    withCompObj.push_back({"\x01" "CompObj", "c"});

    const Outcome kept = optimize(dir.path(), withCompObj, false);
    EXPECT_TRUE(kept.embedded);
    EXPECT_FALSE(kept.flattened);
    EXPECT_EQ(kept.workbook, stream);

    // Without CompObj the object is still reported as embedded, but nothing is cut.
    const Outcome noCompObj = optimize(dir.path(), base, true);
    EXPECT_TRUE(noCompObj.embedded);
    EXPECT_FALSE(noCompObj.flattened);
    EXPECT_EQ(noCompObj.workbook, stream);

    const Outcome flat = optimize(dir.path(), withCompObj, true);
    EXPECT_TRUE(flat.embedded);
    EXPECT_TRUE(flat.flattened);
    // A trailing slash marks a storage in the list; this one must be gone along with its stream.
    EXPECT_EQ(std::count(flat.elements.begin(), flat.elements.end(), "MBD000012AB/"), 0);
    // The object's OBJ data is 70 bytes: 34 up to the formula, 32 of formula and 4 of ftEnd. Cut
    // to 38, it makes the stream 32 bytes shorter.
    const std::size_t cut = obj.size() - BIFFRecord::kFlattenedObjSize;
    // Stops the test on a wrong size, since the lines below read at fixed offsets.
    ASSERT_EQ(flat.workbook.size(), stream.size() - cut);
    // The second BOUNDSHEET points at the last sheet's BOF, moved by the cut.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(flat.workbook.data());
    // Skips the BOF, the first BOUNDSHEET and the second one's 4-byte header: 20 + 12 + 4 = 36.
    const std::uint32_t second = le::u32(bytes + bof().size() + boundsheet(0).size() + 4);
    EXPECT_EQ(second, globals + sheet1.size() - cut);
    EXPECT_EQ(flat.workbook.substr(second, bof().size()), bof());
    // The OBJ keeps its first 34 bytes and ends with an ftEnd.
    const std::size_t objAt = flat.workbook.find(rec(0x005D, "").substr(0, 2) + u16(38));
    ASSERT_NE(objAt, std::string::npos);
    // The first 4 bytes are the record header. The 34 after it are ftCmo, ftCf and ftPioGrbit, and
    // the ftEnd is four zero bytes, type 0 and length 0.
    EXPECT_EQ(flat.workbook.substr(objAt + 4, 34), obj.substr(0, 34));
    EXPECT_EQ(flat.workbook.substr(objAt + 38, 4), std::string(4, '\0'));
    EXPECT_EQ(checkStructure(dir.path() / "objects-out.xls"), "");
}

// Flattening is on and CompObj is present in each case, so it is the object or its missing storage
// that rules the cut out. Such objects aren't even reported as embedded, and the workbook stream
// must come back unchanged. The last case is exactly 22 + 6 + 6 + 4 = 38 bytes, leaving nothing to
// cut.
TEST(WorkBook, ObjectsThatAreNeverFlattened) {
    trmtest::TempDir dir;
    const struct {
        const char* what;
        std::string obj;
        bool storage;
    } cases[] = {
        {"shown as an icon", objData(7, "Word.Document.8", 0x0008 | 0x0002), true},
        {"a package", objData(7, "Package"), true},
        {"its storage is missing", objData(7, "Word.Document.8"), false},
        {"38 bytes or less", ftCmo() + sub(0x07, u16(0)) + sub(0x08, u16(0)) + sub(0x00, ""), true},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> elements = {
            {"Workbook", workbookWith(sheetWithObjects(c.obj, ftCmo() + sub(0, "")))}, {"\x01" "CompObj", "c"}};
        if (c.storage)
            elements.push_back({"MBD00000007/", ""});
        const Outcome run = optimize(dir.path(), elements, true);
        EXPECT_FALSE(run.embedded) << c.what;
        EXPECT_FALSE(run.flattened) << c.what;
        EXPECT_EQ(run.workbook, elements[0].second) << c.what;
    }
}

// The opposite of the cases above: the object names a storage that exists, so it counts as
// embedded, yet its layout forbids the cut. The storage must then stay, because the uncut OBJ
// still refers to it.
TEST(WorkBook, ObjectWithUnexpectedLayoutIsListedButNotCut) {
    trmtest::TempDir dir;
    // ftCmo, then the picture formula at once: cutting at 34 bytes would cut into it.
    std::string obj = objData(7, "Word.Document.8");
    // Leaves out ftCf and ftPioGrbit, 12 bytes, which moves the formula from byte 34 to byte 22.
    obj = ftCmo() + obj.substr(34);
    const std::vector<std::pair<std::string, std::string>> elements = {
        {"Workbook", workbookWith(sheetWithObjects(obj, ftCmo() + sub(0, "")))}, {"\x01" "CompObj", "c"}, {"MBD00000007/", ""}};
    const Outcome run = optimize(dir.path(), elements, true);
    EXPECT_TRUE(run.embedded);
    EXPECT_FALSE(run.flattened);
    EXPECT_EQ(std::count(run.elements.begin(), run.elements.end(), "MBD00000007/"), 1);
}

// The records of a workbook stream: (type, bytes with the header).
std::vector<std::pair<std::uint16_t, std::string>> recordsOf(const std::string& stream) {
    std::vector<std::pair<std::uint16_t, std::string>> out;
    // Stops once fewer than 4 bytes are left for a header. A record that runs past the end fails
    // the check inside; substr then shortens it and the loop ends.
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const auto* h = reinterpret_cast<const std::uint8_t*>(stream.data()) + at;
        const std::size_t size = 4 + le::u16(h + 2);
        EXPECT_LE(at + size, stream.size());
        out.push_back({le::u16(h), stream.substr(at, size)});
        at += size;
    }
    return out;
}

// A TXO is followed by CONTINUE records for its text and formatting, and the drawing may go on in
// one more CONTINUE. A reader has to work out from the TXO's lengths where the text ends, or it
// would lose the rest of the drawing or take text for shapes.
TEST(WorkBook, DrawingGoesOnAfterATextBoxsTextObject) {
    drawingtest::BlipPictures pictures;
    // Has to come before pictures("strip.png") is read below.
    pictures.make();
    trmtest::TempDir dir;
    // The drawing group: one PNG picture inside its store entry.
    const std::string blip = odr(0x06E0, 0xF01E, std::string(16, '\x11') + "\xFF" + pictures("strip.png"));
    const std::string fbse = odr(0x0062, 0xF007,
                                 std::string{char(6), char(6)} + std::string(16, '\x11') + u16(0) +
                                     u32(std::uint32_t(blip.size())) + u32(1) + u32(0) + u32(0) + blip);
    const std::string dgg = container(0xF000, odr(0x0000, 0xF006, u32(2050) + u32(2) + u32(3) + u32(1)) +
                                                  odr(0x001F, 0xF001, fbse));
    // The sheet's drawing: a text box, then a picture cropped by a quarter at the left.
    const std::string anchor = u16(0) + u16(1) + u16(0) + u16(0) + u16(0) + u16(3) + u16(0) + u16(4) + u16(0);
    const std::string patriarch =
        container(0xF004, odr(0x0001, 0xF009, std::string(16, '\0')) + odr(0x0002, 0xF00A, u32(1024) + u32(0x005)));
    const std::string textBox =
        container(0xF004, odr(0x0002 | (202 << 4), 0xF00A, u32(1025) + u32(0xA00)) + odr(0x0003, 0xF00B, "") +
                              odr(0x0000, 0xF010, anchor) + odr(0x0000, 0xF011, "") + odr(0x0000, 0xF00D, ""));
    const std::string picture = container(
        0xF004, odr(0x0002 | (75 << 4), 0xF00A, u32(1026) + u32(0xA00)) +
                    drawingtest::fopt({{odraw::kPib | odraw::kBlipIdFlag, 1}, {odraw::kCropFromLeft, 0x4000}}) +
                    odr(0x0000, 0xF010, anchor) + odr(0x0000, 0xF011, ""));
    const std::string dg = container(0xF002, odr(0x0010, 0xF008, u32(3) + u32(1026)) +
                                                 container(0xF003, patriarch + textBox + picture));
    // Cut after the text box's ClientData (its OBJ follows) and after its ClientTextbox (its TXO).
    const std::size_t second = dg.size() - picture.size() - 8, third = dg.size() - picture.size();
    const std::string textBoxObj = sub(0x15, u16(6) + u16(1) + u16(0x6011) + std::string(12, '\0')) + sub(0x00, "");
    // Two runs of 8 bytes, starting at characters 0 and 10, match the 16 and the 10 given to
    // txo().
    const std::string runs = u16(0) + u16(0) + u32(0) + u16(10) + u16(0) + u32(0);
    // The leading 0 byte says that the ten characters take one byte each.
    const std::string text = rec(0x003C, std::string(1, '\0') + "Sales 2003");
    struct Case {
        const char* what;
        std::string textObject; // TXO and its CONTINUE records
        std::uint16_t goesOn;   // the record that carries the drawing on
    };
    // In the second case the text changes width midway: "Sale" in single bytes, then flag 1 and 12
    // bytes for the six characters of "s 2003", 4 + 6 = 10 in all. Its literals are split so that
    // no digit joins a \0 before it. With no text there are no text records, and the first
    // CONTINUE is already the drawing.
    const Case cases[] = {
        {"text in one record, then CONTINUE", txo(10, 16) + text + rec(0x003C, runs), 0x003C},
        {"text in two records, then CONTINUE",
         txo(10, 16) + rec(0x003C, std::string(1, '\0') + "Sale") +
             rec(0x003C, "\x01" + std::string("s\0 \0" "2\0" "0\0" "0\0" "3\0", 12)) + rec(0x003C, runs),
         0x003C},
        {"no text, then CONTINUE", txo(0, 0), 0x003C},
        {"text, then MSODRAWING", txo(10, 16) + text + rec(0x003C, runs), 0x00EC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order is what is being tested: first piece, the text box's OBJ, its 8-byte
        // ClientTextbox, the TXO with its text, the last piece, and then the picture's OBJ.
        const std::string sheet = bof() + rec(0x00EC, dg.substr(0, second)) + rec(0x005D, textBoxObj) +
                                  rec(0x00EC, dg.substr(second, third - second)) + c.textObject +
                                  rec(c.goesOn, dg.substr(third)) + rec(0x005D, ftCmo() + sub(0x00, "")) + eof();
        const std::string globalsTail = rec(0x00EB, dgg) + eof();
        const std::uint32_t sheetAt = std::uint32_t(bof().size() + boundsheet(0).size() + globalsTail.size());
        const std::string stream = bof() + boundsheet(sheetAt) + globalsTail + sheet;
        const Outcome run = optimize(dir.path(), {{"Workbook", stream}}, false);
        EXPECT_EQ(checkStructure(dir.path() / "objects-out.xls"), "");

        // The same records in the same order; only the drawing group (its picture smaller), the
        // sheet's position in BOUNDSHEET (checked above) and the piece holding the picture's
        // property table (its crop rewritten) differ.
        const auto before = recordsOf(stream), after = recordsOf(run.workbook);
        // A different count would make the index comparison below meaningless or out of range.
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].first, before[i].first) << i;
            // The third record from the end is the last drawing piece, before the picture's OBJ
            // and the EOF. Its content may change but not its length, since the containers in the
            // earlier pieces count it.
            if (before[i].first == 0x00EB)
                EXPECT_LT(after[i].second.size(), before[i].second.size());
            else if (before[i].first == 0x0085 || i + 3 == before.size())
                EXPECT_EQ(after[i].second.size(), before[i].second.size());
            else
                EXPECT_EQ(after[i].second, before[i].second) << i;
        }
        // The drawing joined from its three pieces is whole; the picture's crop is now 0.
        const std::string last = after[after.size() - 3].second.substr(4);
        // Records 0 to 3 are the globals and 4 is the sheet's BOF, so the first two pieces are 5
        // and 7 with the text box's OBJ between them. The last is counted from the end, because
        // the number of text records varies by case.
        const std::string joined = after[5].second.substr(4) + after[7].second.substr(4) + last;
        // A drawing record's length leaves out its own 8-byte header.
        EXPECT_EQ(le::u32(reinterpret_cast<const std::uint8_t*>(joined.data()) + 4) + 8, joined.size());
        const std::size_t crop = last.find(u16(odraw::kCropFromLeft));
        ASSERT_NE(crop, std::string::npos);
        // The crop's value is the four bytes after its two-byte property id; it was 0x4000, a
        // quarter of 0x10000.
        EXPECT_EQ(le::u32(reinterpret_cast<const std::uint8_t*>(last.data()) + crop + 2), 0u);
    }
    pictures.remove();
}

} // namespace
