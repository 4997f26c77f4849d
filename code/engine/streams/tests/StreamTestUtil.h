// Small recording streams for the stream tests.
#pragma once

#include <string>
#include <vector>

#include "engine/streams/InputStream.h"
#include "engine/streams/MemoryInputStream.h"
#include "engine/streams/OutputStream.h"

namespace streamtest {

// Collects what is written; counts writes and closes.
class StringOutputStream : public trmaengine::OutputStream {
public:
    using trmaengine::OutputStream::write;
    void write(std::uint8_t byte) override { bytes += static_cast<char>(byte); }
    void write(const void* buffer, std::uint32_t count) override {
        writes.push_back(count);
        bytes.append(static_cast<const char*>(buffer), count);
    }
    void close() override { ++closes; }

    std::string bytes;
    std::vector<std::uint32_t> writes;
    int closes = 0;
};

// A memory stream that records the size of every read(buffer, count) result.
class CountingInputStream : public MemoryInputStream {
public:
    explicit CountingInputStream(const std::string& data)
        : MemoryInputStream(data.data(), static_cast<std::uint32_t>(data.size())) {}
    using MemoryInputStream::read;
    std::uint32_t read(void* buffer, std::uint32_t count) override {
        const std::uint32_t got = MemoryInputStream::read(buffer, count);
        reads.push_back(got);
        return got;
    }

    std::vector<std::uint32_t> reads;
};

inline std::string pattern(std::size_t size, unsigned seed = 1) {
    // Half repetitive, half noisy, so deflate has something to do at every level.
    std::string s(size, '\0');
    unsigned x = seed;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = (i / 4096) % 2 ? static_cast<char>(x >> 16) : static_cast<char>("abcabcabd"[i % 9]);
    }
    return s;
}

inline std::string utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace streamtest
