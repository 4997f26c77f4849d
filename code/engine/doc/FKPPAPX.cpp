/*
 * Collects the places where the paragraphs of a 512-byte page point into "Data", so that their
 * records can move to a rebuilt stream. The constructor finds each paragraph's property block, and
 * readPapx steps through its SPRMs, sorts the pointers into two lists and raises uncollected_ at
 * what it cannot follow. writeData later copies the listed records and stores their new offsets in
 * the operands.
 */
#include "engine/doc/FKPPAPX.h"

#include "engine/doc/CharSPRMs.h"
#include "engine/doc/DataStream.h"
#include "engine/doc/MainStream.h"
#include "engine/errors/Exception.h"
#include "engine/records/LittleEndian.h"

namespace {

constexpr std::uint32_t kPageSize = 512;
constexpr std::uint16_t kTableProps = 0x646B;
constexpr std::uint16_t kHugePapx97 = 0x6645;
constexpr std::uint16_t kHugePapx = 0x6646;
constexpr std::uint16_t kDefTable = 0xD608;
constexpr std::uint16_t kChgTabs = 0xC615;

bool pointsIntoData(std::uint16_t sprm) { return sprm == kTableProps || sprm == kHugePapx97 || sprm == kHugePapx; }

} // namespace

FKPPAPX::FKPPAPX(MainStream& main, DataStream& data, std::int32_t pn) : pn_(pn), data_(data), main_(main) {
    if (pn < 0)
        throw UnexpectedStructureException(new DamagedFileDetail(u"Negative property page number"));
    std::uint8_t page[kPageSize];
    main.readExactAt(static_cast<std::uint32_t>(pn) * kPageSize, page, kPageSize);
    const std::int8_t crun = static_cast<std::int8_t>(page[kPageSize - 1]);
    if (crun <= 0)
        return;
    // Besides its 4-byte position a paragraph has a 13-byte entry, whose first byte is half the
    // offset of its block: 29 paragraphs take 120 + 377 = 497 bytes, 30 would take 514 and run
    // over the count byte.
    if (4u * (std::uint32_t(crun) + 1) + 13u * std::uint32_t(crun) > kPageSize - 1)
        throw UnexpectedStructureException(new DamagedFileDetail(u"Paragraph property page holds too many runs"));
    for (int i = 0; i < crun; ++i)
        readPapx(page, 2u * page[4 * (crun + 1) + 13 * i]);
}

void FKPPAPX::readPapx(const std::uint8_t* page, std::uint32_t offset) {
    if (offset == 0)
        return; // no properties of its own
    std::uint32_t start = offset + 1;
    std::uint32_t size = page[offset] ? 2u * page[offset] - 1 : 0;
    // A zero first byte moves the count to the next byte and makes the size even. At offset 400, a
    // 5 gives the bytes 401 to 409, while 0 and then 5 gives 402 to 411.
    if (page[offset] == 0) {
        if (offset + 1 >= kPageSize - 1) {
            uncollected_ = true;
            return;
        }
        size = 2u * page[offset + 1];
        start = offset + 2;
    }
    const std::uint32_t end = start + size;
    // A block too short for the two bytes of istd has no SPRMs, so nothing is lost. One that
    // reaches the count byte may hide a pointer and is flagged.
    if (end > kPageSize - 1 || size < 2) {
        uncollected_ |= end > kPageSize - 1;
        return;
    }
    const std::uint32_t base = static_cast<std::uint32_t>(pn_) * kPageSize;
    // After istd: the SPRMs. Only the first may point into "Data"; any other one that does is noted.
    for (std::uint32_t at = start + 2, index = 0; at < end; ++index) {
        if (at + 2 > end) {
            uncollected_ = true;
            break;
        }
        const std::uint16_t sprm = le::u16(page + at);
        at += 2;
        std::uint32_t operand = CharSPRMs::operandSize(sprm);
        if (sprm == kDefTable) {
            // The 16-bit count is one less than the whole operand, itself included: 10 means 11
            // bytes. If the count does not fit, the operand is made so long that the check below
            // stops the walk and flags it.
            operand = at + 2 <= end ? 1u + le::u16(page + at) : end;
        } else if (operand == 0) {
            // A size of 0 means that a length byte follows. For this SPRM 255 is not used as a
            // length, so the next SPRM cannot be found.
            if (sprm == kChgTabs && at < end && page[at] == 255) {
                uncollected_ = true;
                break;
            }
            operand = at < end ? 1u + page[at] : 1u;
        }
        if (at + operand > end) {
            uncollected_ |= at + operand > end + 1; // a final byte of padding is allowed
            break;
        }
        // The kHugePapx pointers are listed apart, because their records may themselves begin with
        // a pointer that has to move too.
        if (pointsIntoData(sprm)) {
            if (index != 0 || operand != 4)
                uncollected_ = true;
            else
                (sprm == kHugePapx ? propertyLists_ : direct_).push_back({le::u32(page + at), base + at});
        }
        at += operand;
    }
}

// The output position is taken before the copy, as it becomes the record's new offset. The offset
// passed in refers to the old "Data".
std::uint32_t FKPPAPX::copyRecord(std::uint32_t offset) {
    const std::uint16_t count = data_.u16At(offset);
    OLEStream& out = data_.oleStream();
    const std::uint32_t p = out.outputPosition();
    data_.copyRange(offset, 2u + count);
    return p;
}

void FKPPAPX::writeData() {
    // Paragraphs that share a record each get a copy of their own.
    for (const DataReference& ref : direct_)
        main_.writeU32At(copyRecord(ref.offset), ref.operandPosition);
    OLEStream& out = data_.oleStream();
    for (const DataReference& ref : propertyLists_) {
        const std::uint32_t p = copyRecord(ref.offset);
        main_.writeU32At(p, ref.operandPosition);
        // Six bytes are the least that hold an SPRM and its 4-byte operand.
        if (data_.u16At(ref.offset) >= 6 && data_.u16At(ref.offset + 2) == kTableProps) {
            // For a list copied from 100 to 40, the inner offset is read at 104, its record is
            // copied to q, and q is stored at 44.
            const std::uint32_t q = copyRecord(data_.u32At(ref.offset + 4));
            const std::uint32_t e = out.outputPosition();
            data_.writeU32At(q, p + 4);
            // Back to the end, so that the next record is appended and does not overwrite what
            // follows the changed operand.
            out.seekOutput(e, 0);
        }
    }
}
