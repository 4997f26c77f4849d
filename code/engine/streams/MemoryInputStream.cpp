/*
 * Serves reads by copying from a fixed block of memory and moving a position that stays between 0
 * and the block's length.
 */
#include "engine/streams/MemoryInputStream.h"

#include <cstring>

#include "engine/errors/Exception.h"

std::uint32_t MemoryInputStream::read(void* buffer, std::uint32_t count) {
    // Cannot wrap, as position_ never passes length_: with 10 bytes and position 8, a read of 5
    // copies 2.
    const std::uint32_t available = length_ - position_;
    const std::uint32_t n = count < available ? count : available;
    if (n > 0)
        std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    return n;
}

int MemoryInputStream::read() {
    std::uint8_t byte;
    return read(&byte, 1) == 1 ? byte : -1;
}

void MemoryInputStream::seek(std::int32_t offset, int origin) {
    // 64-bit arithmetic: a target before the start or past 4 GiB must not wrap into range.
    std::int64_t target = 0;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = std::int64_t{offset} + position_; break;
    case 2: target = std::int64_t{offset} + length_; break;
    default: target = 0; break;
    }
    // The end itself is allowed: a read from there returns 0 bytes.
    if (target < 0 || target > std::int64_t{length_})
        throw IOException(new StringErrorDetail(u"Error setting the seek pointer"));
    position_ = static_cast<std::uint32_t>(target);
}
