// One named stream of a document on both sides: the input in the source compound file and the
// output in the output file. Positions and counts are 32-bit, as the document formats use them.
#pragma once

#include <cstdint>
#include <string>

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
    bool hasOutput() const { return static_cast<bool>(output_); }
    std::uint64_t inputSize() const { return inputSize_; }

private:
    olestorage::Stream& in();
    olestorage::Stream& out();

    olestorage::StreamPtr input_;
    olestorage::StreamPtr output_;
    std::uint64_t inputSize_ = 0;
};
