// Decodes any bytes as a PNG, JPEG, TIFF or BMP picture (the first byte picks which), and when
// that works runs the operations the optimiser applies and writes the result again.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/errors/Exception.h"
#include "engine/images/RasterImage.h"
#include "engine/streams/MemoryInputStream.h"
#include "support/NullOutputStream.h"

using fuzzfakes::NullOutputStream;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const int format = 1 + data[0] % 5;
    const bool keepMetadata = (data[0] & 0x80) != 0;
    MemoryInputStream in(data + 1, static_cast<std::uint32_t>(size - 1));
    try {
        RasterImage image(in, format, keepMetadata);
        // Small pictures only: the work after decoding is not what is being fuzzed.
        if (static_cast<std::int64_t>(image.getWidth()) * image.getHeight() > 512 * 512)
            return 0;
        NullOutputStream out;
        RasterImage copy = image;
        if (copy.getWidth() > 2 && copy.getHeight() > 2) {
            copy.crop(1, 1, copy.getWidth() - 2, copy.getHeight() - 2);
            copy.resample((copy.getWidth() + 1) / 2, (copy.getHeight() + 1) / 2);
        }
        try {
            copy.save(out, 1);
        } catch (const Exception&) {
        }
        // Uncropped and much smaller: a JPEG is decoded at a reduced scale.
        RasterImage quarter = image;
        quarter.resample(std::max(1, image.getWidth() / 4), std::max(1, image.getHeight() / 4));
        try {
            quarter.save(out, 2);
        } catch (const Exception&) {
        }
        try {
            image.save(out, 2);
        } catch (const Exception&) {
        }
    } catch (const Exception&) {
        // A refused picture is a correct outcome.
    }
    return 0;
}
