/*
 * Bounds-checked reads and copies over a stream with an input and an output side. The fixed-width
 * reads go through readExactAt, which checks the range, seeks and then demands the full count.
 * copyAll and copyHead create the output side, so one of them has to run before copyRange or
 * copyFrom append to it or writeU32At patches it.
 */
#include "engine/doc/WordStream.h"

#include "engine/errors/Exception.h"
#include "engine/records/LittleEndian.h"

void WordStream::readExact(void* buffer, std::uint32_t count) {
    if (count == 0)
        return;
    if (read(buffer, count) != count)
        throw IOException(new DamagedFileDetail(u"Short read in [" + name() + u"]"));
}

void WordStream::readExactAt(std::uint32_t position, void* buffer, std::uint32_t count) {
    // Added in 64 bits: position 0xFFFFFFFE with count 4 would wrap to 2 and pass the check.
    if (std::uint64_t(position) + count > inputSize())
        throw IOException(new DamagedFileDetail(u"Read beyond the end of [" + name() + u"]"));
    seek(position, 0);
    readExact(buffer, count);
}

std::uint8_t WordStream::u8At(std::uint32_t position) {
    std::uint8_t b = 0;
    readExactAt(position, &b, 1);
    return b;
}

std::uint16_t WordStream::u16At(std::uint32_t position) {
    std::uint8_t b[2];
    readExactAt(position, b, 2);
    return le::u16(b);
}

std::uint32_t WordStream::u32At(std::uint32_t position) {
    std::uint8_t b[4];
    readExactAt(position, b, 4);
    return le::u32(b);
}

void WordStream::copyAll(OLEStorage& output) {
    create(output);
    oleStream().copyRest(0);
}

void WordStream::copyHead(OLEStorage& output, std::uint32_t length) {
    create(output);
    copyRange(0, length);
}

void WordStream::copyRange(std::uint32_t position, std::uint32_t length) {
    if (std::uint64_t(position) + length > inputSize())
        throw IOException(new DamagedFileDetail(u"Copy beyond the end of [" + name() + u"]"));
    if (oleStream().copyRange(position, length) != length)
        throw IOException(new DamagedFileDetail(u"Short copy in [" + name() + u"]"));
}

void WordStream::copyFrom(std::uint32_t position) {
    // A position at or past the end leaves nothing to append and is no error, unlike in copyRange.
    if (position < inputSize())
        oleStream().copyRest(position);
}

void WordStream::writeU32At(std::uint32_t value, std::uint32_t position) {
    std::uint8_t b[4];
    le::put32(b, value);
    writeAt(b, position, 4);
}
