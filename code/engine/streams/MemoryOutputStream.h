/*
 * Collects output in memory, to be viewed through bytes() or moved out through take().
 */
#pragma once

#include <string>

#include "engine/streams/OutputStream.h"

// Appends everything written to a byte string it owns.
class MemoryOutputStream : public trmaengine::OutputStream {
public:
    using trmaengine::OutputStream::write;
    void write(std::uint8_t byte) override { bytes_.push_back(static_cast<char>(byte)); }
    void write(const void* buffer, std::uint32_t count) override;

    const std::string& bytes() const { return bytes_; }
    // Leaves bytes_ valid but with unspecified content, so call it once writing is done.
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};
