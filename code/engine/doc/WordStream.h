// The operations the three Word streams share: exact reads of fixed fields (a short read is a
// failure, never a zero-filled value), and the copies and patches with which the output is built.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ole/OLEStreamInputStream.h"
#include "engine/ole/Stream.h"

class OLEStorage;

class WordStream : public Stream {
public:
    explicit WordStream(std::u16string name) : Stream(std::move(name)), input_(oleStream()) {}

    // The input side as an engine stream, as long-lived as this object (pictures keep it).
    InputStream& input() { return input_; }

    // Reads count bytes at the current position; fewer throw IOException "Short read in [name]".
    void readExact(void* buffer, std::uint32_t count);
    void readExactAt(std::uint32_t position, void* buffer, std::uint32_t count);
    std::uint8_t u8At(std::uint32_t position);
    std::uint16_t u16At(std::uint32_t position);
    std::uint32_t u32At(std::uint32_t position);
    std::uint64_t inputSize() { return oleStream().inputSize(); }

    // Creates the output side and copies the whole input into it.
    void copyAll(OLEStorage& output);
    // Creates the output side and copies input bytes [0, length).
    void copyHead(OLEStorage& output, std::uint32_t length);
    // Appends input bytes [position, position + length) at the output position.
    void copyRange(std::uint32_t position, std::uint32_t length);
    // Appends the input from position to its end.
    void copyFrom(std::uint32_t position);
    std::uint32_t outputPosition() { return oleStream().outputPosition(); }
    void writeU32At(std::uint32_t value, std::uint32_t position);

private:
    OLEStreamInputStream input_;
};
