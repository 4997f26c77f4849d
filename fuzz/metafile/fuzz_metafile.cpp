// Feeds arbitrary bytes to both metafile readers, asks each for its bitmap and decodes what comes
// out as the picture code would.
#include <cstddef>
#include <cstdint>

#include "engine/images/RasterImage.h"
#include "engine/metafile/EMFReader.h"
#include "engine/metafile/WMFReader.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/MemoryInputStream.h"

template <class Reader>
static void parse(const std::uint8_t* data, std::size_t size) {
    MemoryInputStream in(data, static_cast<std::uint32_t>(size));
    try {
        Reader reader(in);
        if (reader.extractBitmap()) {
            TempFileInputStream bitmap(*reader.getBitmapFile());
            RasterImage picture(bitmap, 4, false);
        }
    } catch (const Exception&) {
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 24))
        return 0;
    parse<EMFReader>(data, size);
    parse<WMFReader>(data, size);
    return 0;
}
