/*
 * Copies checked ranges out of a byte sequence and turns bytes into hexadecimal text and back;
 * fromHex undoes toHex, while other text is read only as far as its digit pairs are whole.
 */
#include "utils/ByteString.h"

#include <stdexcept>

#include "platform/os/Text.h"

namespace qvutils {

ByteString ByteString::substr(std::size_t start, std::size_t count) const {
    if (start >= bytes_.size())
        throw std::out_of_range("start is out of range");
    // Compared with what is left after start, because start + count could wrap: with 4 bytes,
    // start 1 and the largest count, the count exceeds 3 and throws. The check above keeps the
    // subtraction from going below zero.
    if (count > bytes_.size() - start)
        throw std::length_error("range overruns end of ByteString");
    return ByteString(bytes_.begin() + static_cast<std::ptrdiff_t>(start),
                      bytes_.begin() + static_cast<std::ptrdiff_t>(start + count));
}

std::u16string ByteString::toHex() const {
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string hex;
    hex.reserve(bytes_.size() * 2);
    for (std::uint8_t b : bytes_) {
        hex += digits[b >> 4];
        hex += digits[b & 0x0F];
    }
    return hex;
}

ByteString ByteString::fromHex(std::u16string_view hex) {
    ByteString result;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = os::hexDigitValue(hex[i]), low = os::hexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            break;
        result.append(static_cast<std::uint8_t>(high << 4 | low));
    }
    return result;
}

} // namespace qvutils
