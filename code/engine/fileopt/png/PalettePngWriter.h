// Encodes a palette picture as a PNG file in memory: the smallest bit depth that holds the
// palette, transparency only up to the last entry that is not opaque, no interlacing, no row
// filter (palette rows compress best unfiltered), the strongest zlib level unless asked for speed,
// and the carried chunks where they stood in the source.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/fileopt/png/PngChunk.h"

namespace qvng {

class PalettePngWriter {
public:
    struct Entry {
        std::uint8_t r, g, b, a;
    };
    struct Picture {
        int width = 0;
        int height = 0;
        const std::uint8_t* indices = nullptr; // width bytes per row, rows one after the other
        std::vector<Entry> palette;            // 1 to 256 entries
        const std::vector<PngChunk>* chunks = nullptr;
    };
    enum Result { kWritten, kFailed, kCancelled };

    // progress gets 0 to 100 as rows are compressed and stops the work by answering false. On
    // kFailed failure() says why. Throws std::bad_alloc when the encoded file does not fit.
    Result encode(const Picture& picture, bool fastCompression, const std::function<bool(float)>& progress);

    const std::string& bytes() const { return bytes_; }
    const std::string& failure() const { return failure_; }

private:
    std::string bytes_;
    std::string failure_;
};

} // namespace qvng
