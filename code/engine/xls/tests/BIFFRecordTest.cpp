// What an OBJ record says of its object: a PDF preview, an embedded object's storage, and whether
// it can be cut down to its picture.
#include <gtest/gtest.h>

#include "XlsBytes.h"
#include "engine/xls/BIFFRecord.h"

using namespace xlstest;

namespace {

// The length is stored in 16 bits, so data has to stay below 65536 bytes. The record is given a
// pointer into the caller's string, which the cases array keeps alive through the checks.
BIFFRecord obj(const std::string& data) {
    return BIFFRecord(0, BIFFRecord::kOBJ, std::uint16_t(data.size()), reinterpret_cast<const std::uint8_t*>(data.data()));
}

TEST(BIFFRecord, ObjectKinds) {
    // A storage name is MBD and the id in eight hex digits: 0xAB gives MBD000000AB. canFlatten
    // judges layout alone, so an icon passes without naming a storage. ftCmo, ftCf and ftPioGrbit
    // take 22 + 6 + 6 = 34 bytes; the record cut at 50 still has them whole, while the last case
    // has its formula at byte 22 and fails.
    const struct {
        const char* what;
        std::string data;
        bool acrobat;
        const char16_t* storage; // null: none
        bool canFlatten;
    } cases[] = {
        {"embedded document", objData(0xAB, "Word.Document.8"), false, u"MBD000000AB", true},
        {"PDF document", objData(1, "AcroExch.Document.7"), true, u"MBD00000001", true},
        {"PDF document, old name", objData(1, "Acrobat Document"), true, u"MBD00000001", true},
        {"icon", objData(1, "Word.Document.8", 0x000A), false, nullptr, true},
        {"package", objData(1, "Package"), false, nullptr, true},
        {"Zozid.Izazazor object", objData(1, "Zozid.Izazazor"), false, nullptr, true},
        {"no ftCmo first", sub(0x07, u16(0)) + objData(1, "Word.Document.8"), false, nullptr, false},
        {"formula runs past the record", objData(1, "Word.Document.8").substr(0, 50), false, nullptr, true},
        {"picture formula right after ftCmo", ftCmo() + objData(1, "Word.Document.8").substr(34), false, u"MBD00000001", false},
    };
    for (const auto& c : cases) {
        const BIFFRecord r = obj(c.data);
        EXPECT_EQ(r.isAcrobatObject(), c.acrobat) << c.what;
        const auto name = r.embeddedStorageName();
        EXPECT_EQ(name.has_value(), c.storage != nullptr) << c.what;
        // A missing name is already reported above; the guard keeps the comparison from reading an
        // empty optional or a null pointer.
        if (name && c.storage) {
            EXPECT_EQ(*name, c.storage) << c.what;
        }
        EXPECT_EQ(r.canFlatten(), c.canFlatten) << c.what;
    }
}

} // namespace
