// Reduces an 8-bit RGBA picture to a palette of at most 256 colours (with alpha) through
// libimagequant, stoppable within a fraction of a second: the library's progress callback runs
// through the palette search and the remapping, and the colour histogram of a picture larger than
// kWholePixels is gathered in strips of kStripPixels with a progress call between strips
// (libimagequant's own quantisation of a whole picture makes no progress call for over 15 s on a
// 132-megapixel one). Smaller pictures are gathered whole, as the pngquant program gathers every
// picture, and remapped from the same image; strips give a palette of the same quality, but not
// the same one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/fileopt/png/PalettePngWriter.h"

namespace qvng {

class PaletteQuantiser {
public:
    static constexpr std::int64_t kWholePixels = std::int64_t(1) << 20;
    static constexpr std::int64_t kStripPixels = std::int64_t(1) << 18;

    struct Settings {
        int speed = 4;      // libimagequant's 1 (slowest, best) to 10
        int minQuality = 0; // 0 to 100
        int maxQuality = 100;
        int maxColours = 256;
        float dithering = 1.0f;
        double gamma = 0; // the picture's; 0 for sRGB
    };
    enum Result { kQuantised, kCancelled, kQualityTooLow, kOutOfMemory, kFailed };

    // rgba: height rows of width * 4 bytes, one after the other; left unchanged. progress gets 0
    // to 100 and stops the work by answering false. On kQualityTooLow, kOutOfMemory and kFailed
    // failure() says why.
    Result quantise(const Settings& settings, const std::uint8_t* rgba, int width, int height,
                    const std::function<bool(float)>& progress);

    // One byte per pixel, row after row.
    const std::uint8_t* indices() const { return indices_.get(); }
    const std::vector<PalettePngWriter::Entry>& palette() const { return palette_; }
    // How close the palette came to the picture: 0 to 100 (100 when the speed measures nothing).
    int quality() const { return quality_; }
    const std::string& failure() const { return failure_; }

private:
    std::unique_ptr<std::uint8_t[]> indices_;
    std::vector<PalettePngWriter::Entry> palette_;
    int quality_ = 0;
    std::string failure_;
};

} // namespace qvng
