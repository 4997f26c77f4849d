/*
 * Walks the SPRMs of one CHPX once, in order, and settles the flags as it goes. Order matters: a
 * data flag after the picture location turns the picture into data, while one before it leaves a
 * picture.
 */
#include "engine/doc/CharSPRMs.h"

#include <vector>

#include "engine/doc/MainStream.h"
#include "engine/records/LittleEndian.h"

namespace {

constexpr std::uint16_t kPicLocation = 3; // sprmCPicLocation
constexpr std::uint16_t kFData = 6;       // sprmCFData
constexpr std::uint16_t kFOle2 = 10;      // sprmCFOle2

} // namespace

std::uint32_t CharSPRMs::operandSize(std::uint16_t sprm) {
    switch (sprm >> 13) {
    case 0: case 1: return 1;
    case 2: case 4: case 5: return 2;
    case 3: return 4;
    case 7: return 3;
    default: return 0;
    }
}

CharSPRMs::CharSPRMs(MainStream& stream, std::uint32_t chpxPosition) {
    const std::uint8_t count = stream.u8At(chpxPosition);
    std::vector<std::uint8_t> grpprl(count);
    stream.readExact(grpprl.data(), count);
    std::uint32_t at = 0;
    while (at + 2 <= count) {
        const std::uint16_t sprm = le::u16(&grpprl[at]);
        at += 2;
        std::uint32_t size = operandSize(sprm);
        // Variable operands start with their own length byte, which the size includes: a length
        // byte of 5 gives 6.
        if (size == 0)
            size = at < count ? 1u + grpprl[at] : 1u;
        if (at + size > count)
            break; // a truncated operand ends the list
        const std::uint16_t ispmd = sprm & 0x01FF;
        if (ispmd == kPicLocation && size == 4) {
            picLocation_ = le::u32(&grpprl[at]);
            // The 1 skips the count byte: with the CHPX at 100 and the operand at index 2, the
            // position is 103.
            picLocationPosition_ = chpxPosition + 1 + at;
            hasPicLocation_ = true;
            if (!isData_ && !isOle_)
                isPicture_ = true;
        } else if (ispmd == kFOle2) {
            isOle_ = true;
            isPicture_ = false;
        } else if (ispmd == kFData) {
            hasDataFlag_ = true;
            if (isPicture_) {
                isPicture_ = false;
                isData_ = true;
            }
        }
        at += size;
    }
}
