// An ancillary PNG chunk carried unchanged from a picture to its re-encoded copy.
#pragma once

#include <cstdint>
#include <vector>

namespace qvng {

struct PngChunk {
    char name[5] = {}; // four letters and a NUL
    std::vector<std::uint8_t> data;
    std::uint8_t location = 0; // where it stood: libpng's PNG_HAVE_IHDR, PNG_HAVE_PLTE or PNG_AFTER_IDAT
};

} // namespace qvng
