/*
 * Draws 16 random bytes, fixes the version and variant bits and writes them as hexadecimal text.
 */
#include "workflow/common/Uuid.h"

#include <cstdint>

#include "platform/os/Random.h"

std::optional<std::u16string> newUuidText() {
    std::uint8_t bytes[16];
    if (!os::randomBytes(bytes, sizeof bytes))
        return std::nullopt;
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    // The top two bits become 10, so this byte's first digit is 8, 9, a or b: 0xFF becomes 0xBF.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    std::u16string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += u'-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}
