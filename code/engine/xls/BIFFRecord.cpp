/*
 * Answers questions about OBJ records by walking their sub-records, each a 16-bit type, a 16-bit
 * size and a body. The Acrobat test and the storage name share one walker that stops early when
 * its callback returns false; canFlatten does its own walk over the first three sub-records. The
 * record's data is only read, never altered.
 */
#include "engine/xls/BIFFRecord.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "engine/records/LittleEndian.h"

namespace {

constexpr std::uint16_t kFtEnd = 0x00;
constexpr std::uint16_t kFtPioGrbit = 0x08;
constexpr std::uint16_t kFtPictFmla = 0x09;
constexpr std::uint16_t kFtCmo = 0x15;
constexpr std::uint16_t kIconFlag = 0x0008;
constexpr std::uint32_t kSubHeaderSize = 4;
constexpr std::uint32_t kIdSize = 4;

bool contains(const std::uint8_t* data, std::uint32_t size, std::string_view text) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    return bytes.find(text) != std::string_view::npos;
}

// Calls visit(ft, body, cb) for each sub-record of an OBJ that starts with ftCmo, until ftEnd, the
// end of the data, or visit returns false.
template <typename Visit>
void forEachSubRecord(const std::uint8_t* data, std::uint32_t size, Visit visit) {
    if (size < kSubHeaderSize || le::u16(data) != kFtCmo)
        return;
    std::uint32_t at = 0;
    while (size - at >= kSubHeaderSize) {
        const std::uint16_t ft = le::u16(data + at);
        const std::uint32_t cb = le::u16(data + at + 2);
        // The loop condition guarantees four bytes here, so the subtraction cannot wrap. A body
        // running past the data ends the walk without an error.
        if (ft == kFtEnd || cb > size - at - kSubHeaderSize)
            return;
        if (!visit(ft, data + at + kSubHeaderSize, cb))
            return;
        at += kSubHeaderSize + cb;
    }
}

} // namespace

bool BIFFRecord::isAcrobatObject() const {
    if (type_ != kOBJ)
        return false;
    bool acrobat = false;
    forEachSubRecord(data_, size_, [&](std::uint16_t ft, const std::uint8_t* body, std::uint32_t cb) {
        if (ft == kFtPictFmla && cb >= kIdSize) {
            // The last four bytes are an id, not text, so they are kept out of the search.
            // embeddedStorageName builds its name from the same four bytes.
            const std::uint32_t formula = cb - kIdSize;
            acrobat = contains(body, formula, "AcroExch.Document.") || contains(body, formula, "Acrobat Document");
        }
        return !acrobat;
    });
    return acrobat;
}

std::optional<std::u16string> BIFFRecord::embeddedStorageName() const {
    if (type_ != kOBJ || size_ <= kFlattenedObjSize)
        return std::nullopt;
    std::optional<std::u16string> name;
    bool icon = false;
    forEachSubRecord(data_, size_, [&](std::uint16_t ft, const std::uint8_t* body, std::uint32_t cb) {
        if (ft == kFtPioGrbit && cb >= 2 && (le::u16(body) & kIconFlag)) {
            icon = true;
            return true;
        }
        if (ft != kFtPictFmla)
            return true;
        // The flag covers one formula only, so a later formula in the same record is still
        // examined.
        if (icon) { // an icon's formula is passed over
            icon = false;
            return true;
        }
        if (cb < kIdSize)
            return false;
        const std::uint32_t formula = cb - kIdSize;
        if (contains(body, formula, "Package") || contains(body, formula, "Zozid.Izazazor"))
            return false;
        // Room for "MBD", eight digits and the closing zero. An id of 0x1A2B gives MBD00001A2B.
        char text[12];
        std::snprintf(text, sizeof text, "MBD%08X", static_cast<unsigned>(le::u32(body + formula)));
        name = std::u16string(text, text + 11);
        return false;
    });
    return name;
}

bool BIFFRecord::canFlatten() const {
    if (type_ != kOBJ || size_ <= kFlattenedObjSize)
        return false;
    std::uint32_t at = 0;
    for (int i = 0; i < 3; ++i) {
        if (size_ - at < kSubHeaderSize)
            return false;
        const std::uint16_t ft = le::u16(data_ + at);
        if ((i == 0 && ft != kFtCmo) || (i > 0 && (ft == kFtEnd || ft == kFtPictFmla)))
            return false;
        at += kSubHeaderSize + le::u16(data_ + at + 2);
    }
    // The three sub-records must end at exactly 34 bytes, such as 22 + 6 + 6, because the closing
    // ftEnd takes the last four of the 38 bytes written.
    return at == kFlattenedObjSize - kSubHeaderSize;
}
