/*
 * Edits the tag payload: flags sit in the low half of byte 0 and the quality level in the high
 * half, and the setters create that byte as zero when the payload is empty.
 */
#include "engine/images/ImageTagData.h"

void ImageTagData::assign(const void* data, std::int32_t length) {
    if (length <= 0 || data == nullptr) {
        bytes_.clear();
        return;
    }
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.assign(p, p + length);
}

void ImageTagData::ensureFirstByte() {
    if (bytes_.empty())
        bytes_.push_back(0);
}

void ImageTagData::setFlag(std::uint8_t mask, bool on) {
    ensureFirstByte();
    if (on)
        bytes_[0] |= mask;
    else
        bytes_[0] &= static_cast<std::uint8_t>(~mask);
}

void ImageTagData::setQualityLevel(int level) {
    ensureFirstByte();
    // Level 7 over flags 0x03 gives 0x73; bits of a level above 15 are lost.
    bytes_[0] = static_cast<std::uint8_t>((bytes_[0] & 0x0F) | (level << 4));
}
