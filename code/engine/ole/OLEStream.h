// One named stream of a document on both sides: the input in the source compound file and the
// output in the output file. Positions and counts are 32-bit, as the document formats use them.
//
// Small reads are served from a window of the input read ahead in one piece: record walks read
// millions of 8-byte headers, and each would otherwise be a read of the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/olestorage/Storage.h"

class OLEStorage;

class OLEStream {
public:
    OLEStream();
    virtual ~OLEStream();
    OLEStream(const OLEStream&) = delete;
    OLEStream& operator=(const OLEStream&) = delete;

    // False when the source has no such stream.
    bool open(OLEStorage& storage, const std::u16string& name);
    // Creates (replaces) the stream in the output; false when that fails.
    bool create(OLEStorage& storage, const std::u16string& name);

    // Reads up to count bytes; 0 for a count of 0. Throws IOException with HRESULTErrorDetail
    // "reading stream", or (0, "reading 0 bytes from stream") when nothing is left.
    std::uint32_t read(void* buffer, std::uint32_t count, std::uint32_t* outCount = nullptr);
    // Writes all bytes at the output position; IOException "writing stream" otherwise.
    void write(const void* buffer, std::uint32_t count);
    // Sizes the output before it is written: a large stream then goes to its temporary file at
    // once instead of growing in memory first. IOException "setting stream size" on failure.
    void setOutputSize(std::uint32_t size);
    // Moves the output to position and writes there; the output position stays after the bytes.
    void writeAt(const void* buffer, std::uint32_t position, std::uint32_t count);
    // origin 0 start, 1 current, 2 end; the position is unsigned, so never a backward move.
    void seek(std::uint32_t position, int origin);
    void seekOutput(std::uint32_t position, int origin);
    void seekWrite(std::uint32_t position, int origin) { seekOutput(position, origin); }
    std::uint32_t position();
    std::uint32_t outputPosition();
    std::uint32_t writePosition() { return outputPosition(); }
    // Copy input bytes from position to the output's current position.
    std::uint32_t copyRange(std::uint32_t position, std::uint32_t count);
    void copyRest(std::uint32_t position);
    // The input holds at least count bytes.
    bool hasAtLeast(std::uint32_t count) const;

    bool hasInput() const { return static_cast<bool>(input_); }
    std::uint64_t inputSize() const { return inputSize_; }

private:
    olestorage::Stream& in();
    olestorage::Stream& out();
    // Reads up to count bytes of the input at position, past the window.
    std::uint32_t readInput(std::uint64_t position, void* buffer, std::uint32_t count);
    // The window holds the input from position on (false at the end of the input).
    bool fillWindow(std::uint64_t position);

    olestorage::StreamPtr input_;
    olestorage::StreamPtr output_;
    std::uint64_t inputSize_ = 0;
    std::uint64_t position_ = 0; // of the input
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
    std::uint32_t windowSize_ = 0;
};
