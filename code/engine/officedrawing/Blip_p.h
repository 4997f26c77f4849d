// The BLIP record kinds ([MS-ODRAW] 2.2.23-2.2.31), shared by reading, writing and optimising.
#pragma once

#include <cstdint>

namespace blipkind {

struct Kind {
    std::uint16_t type;
    std::uint16_t baseInstance;
    std::uint16_t otherBaseInstance; // JPEG records take the CMYK instances too; 0 for none
    bool metafile;                   // a 34-byte metafile header instead of the tag byte
    int rasterFormat;                // the engine's format code (1 PNG, 2 JPEG, 3 TIFF), 0 when not raster
};

// None for a type this engine does not know.
const Kind* find(std::uint16_t type);

// The record holds a second identifier: its instance is a base instance of its type plus one.
bool hasSecondUid(const Kind& kind, std::uint16_t instance);

} // namespace blipkind
