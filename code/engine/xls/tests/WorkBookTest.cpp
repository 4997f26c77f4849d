// The workbook stream: substreams and their end, refusals with their reasons, sheet drawings
// joined over their OBJ records, and embedded objects flattened with every stream position kept.
#include <gtest/gtest.h>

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

std::string sheetRecords() { return bof() + eof(); }

// Globals pointing at one sheet, then the sheet.
std::string workbookWith(const std::string& sheet) {
    const std::string globalsTail = eof();
    const std::uint32_t sheetAt = std::uint32_t(bof().size() + boundsheet(0).size() + globalsTail.size());
    return bof() + boundsheet(sheetAt) + globalsTail + sheet;
}

// What opening the stream gives: "ok N sheets", "encrypted", or the failure's text.
std::string openStream(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& elements) {
    const fs::path file = dir / "book.xls";
    makeFile(file, elements);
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
    for (const auto& c : cases)
        EXPECT_NE(openStream(dir.path(), c.elements).find(c.expected), std::string::npos)
            << c.what << ": " << openStream(dir.path(), c.elements);
}

// A sheet with two shapes whose drawing goes on after each shape's OBJ record.
std::string sheetWithObjects(const std::string& obj1, const std::string& obj2) {
    const std::string first = shape(1025), second = shape(1026);
    const std::string patriarch =
        container(0xF004, odr(0x0001, 0xF009, std::string(16, '\0')) + odr(0x0002, 0xF00A, u32(1024) + u32(0x005)));
    const std::string spgr = container(0xF003, patriarch + first + second);
    const std::string dg = container(0xF002, odr(0x0010, 0xF008, u32(2) + u32(1026)) + spgr);
    // Cut after the first shape: DgContainer, FDG, SpgrContainer header and the first shape.
    const std::size_t cut = dg.size() - second.size();
    return bof() + rec(0x00EC, dg.substr(0, cut)) + rec(0x005D, obj1) + rec(0x00EC, dg.substr(cut)) + rec(0x005D, obj2) + eof();
}

struct Outcome {
    bool embedded = false, flattened = false;
    std::vector<std::string> elements;
    std::string workbook;
};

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
        run.embedded = excel.hasEmbeddedObjects();
        run.flattened = excel.hasFlattenedObjects();
    }
    run.elements = listFile(out);
    run.workbook = readStream(out, u"Workbook");
    return run;
}

std::string checkStructure(const fs::path& file) {
    const auto script = trmtest::sourceDir() / "code/engine/xls/tests/xls_check.py";
    return trmtest::run({"/usr/bin/python3", script.string(), file.string()}).output;
}

TEST(WorkBook, FlatteningCutsTheObjectDropsItsStorageAndMovesLaterSheets) {
    trmtest::TempDir dir;
    const std::string obj = objData(0x12AB, "Word.Document.8");
    const std::string plain = ftCmo() + sub(0x00, "");
    const std::string sheet1 = sheetWithObjects(obj, plain);
    // Globals with two BOUNDSHEETs, then a sheet with the object and an empty sheet.
    const std::uint32_t globals = std::uint32_t(bof().size() + 2 * boundsheet(0).size() + eof().size());
    const std::string stream = bof() + boundsheet(globals) + boundsheet(globals + std::uint32_t(sheet1.size())) + eof() +
                               sheet1 + sheetRecords();
    const std::vector<std::pair<std::string, std::string>> base = {
        {"Workbook", stream}, {"MBD000012AB/", ""}, {"MBD000012AB/x", "data"}};
    auto withCompObj = base;
    withCompObj.push_back({"\x01" "CompObj", "c"});

    const Outcome kept = optimize(dir.path(), withCompObj, false);
    EXPECT_TRUE(kept.embedded);
    EXPECT_FALSE(kept.flattened);
    EXPECT_EQ(kept.workbook, stream);

    const Outcome noCompObj = optimize(dir.path(), base, true);
    EXPECT_TRUE(noCompObj.embedded);
    EXPECT_FALSE(noCompObj.flattened);
    EXPECT_EQ(noCompObj.workbook, stream);

    const Outcome flat = optimize(dir.path(), withCompObj, true);
    EXPECT_TRUE(flat.embedded);
    EXPECT_TRUE(flat.flattened);
    EXPECT_EQ(std::count(flat.elements.begin(), flat.elements.end(), "MBD000012AB/"), 0);
    const std::size_t cut = obj.size() - BIFFRecord::kFlattenedObjSize;
    ASSERT_EQ(flat.workbook.size(), stream.size() - cut);
    // The second BOUNDSHEET points at the last sheet's BOF, moved by the cut.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(flat.workbook.data());
    const std::uint32_t second = le::u32(bytes + bof().size() + boundsheet(0).size() + 4);
    EXPECT_EQ(second, globals + sheet1.size() - cut);
    EXPECT_EQ(flat.workbook.substr(second, bof().size()), bof());
    // The OBJ keeps its first 34 bytes and ends with an ftEnd.
    const std::size_t objAt = flat.workbook.find(rec(0x005D, "").substr(0, 2) + u16(38));
    ASSERT_NE(objAt, std::string::npos);
    EXPECT_EQ(flat.workbook.substr(objAt + 4, 34), obj.substr(0, 34));
    EXPECT_EQ(flat.workbook.substr(objAt + 38, 4), std::string(4, '\0'));
    EXPECT_EQ(checkStructure(dir.path() / "objects-out.xls"), "");
}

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

TEST(WorkBook, ObjectWithUnexpectedLayoutIsListedButNotCut) {
    trmtest::TempDir dir;
    // ftCmo, then the picture formula at once: cutting at 34 bytes would cut into it.
    std::string obj = objData(7, "Word.Document.8");
    obj = ftCmo() + obj.substr(34);
    const std::vector<std::pair<std::string, std::string>> elements = {
        {"Workbook", workbookWith(sheetWithObjects(obj, ftCmo() + sub(0, "")))}, {"\x01" "CompObj", "c"}, {"MBD00000007/", ""}};
    const Outcome run = optimize(dir.path(), elements, true);
    EXPECT_TRUE(run.embedded);
    EXPECT_FALSE(run.flattened);
    EXPECT_EQ(std::count(run.elements.begin(), run.elements.end(), "MBD00000007/"), 1);
}

} // namespace
