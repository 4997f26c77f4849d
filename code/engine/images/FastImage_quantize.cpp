// Palette reduction of FastImage through libimagequant (with PaletteQuantiser of the PNG file
// optimiser, the only files that include it).
#include "engine/images/FastImage.h"

#include <cstring>
#include <new>

#include <libimagequant.h>

#include "engine/images/PaletteDepth.h"
#include "engine/images/QuantizerHeap.h"
#include "engine/images/QuantizerThreads.h"

namespace {

// The handles are destroyed in the reverse order of their creation. Each is tested because an
// early return may leave later ones null. Members end after the destructor body, so heap still
// serves the release calls made there.
struct Quantiser {
    QuantizerHeap heap; // ends after the handles: takes back what the library lost
    liq_attr* attr = nullptr;
    liq_image* image = nullptr;
    liq_result* result = nullptr;
    ~Quantiser() {
        if (result != nullptr)
            liq_result_destroy(result);
        if (image != nullptr)
            liq_image_destroy(image);
        if (attr != nullptr)
            liq_attr_destroy(attr);
    }
};

// An RGB picture widened row by row; the key colour, if any, becomes fully transparent.
struct RGBRows {
    const imaging::Image* pixels;
    bool hasKey;
    const std::uint8_t* key;
};

// Row callback for libimagequant. It keeps no state between calls, so rows may be requested in any
// order and more than once. With key 255,255,255 a white pixel gets alpha 0, and 255,255,254 stays
// opaque.
void rgbRow(liq_color rowOut[], int row, int width, void* userInfo) {
    const auto* source = static_cast<const RGBRows*>(userInfo);
    const std::uint8_t* in = source->pixels->row(row);
    for (int x = 0; x < width; ++x, in += 3) {
        rowOut[x].r = in[0];
        rowOut[x].g = in[1];
        rowOut[x].b = in[2];
        const bool keyed =
            source->hasKey && in[0] == source->key[0] && in[1] == source->key[1] && in[2] == source->key[2];
        rowOut[x].a = keyed ? 0 : 255;
    }
}

} // namespace

// Everything up to the palette count check works on locals, so a false return there leaves the
// picture's pixels and colour type as they were for the caller to go on with.
bool FastImage::quantizeToPalette() {
    if (colourType_ == kRGB)
        decodeDeferredPixels();
    if ((colourType_ != kRGBA && colourType_ != kRGB) || !pixels_)
        return false;
    // Taken now because hasColourKey_ is cleared at the end, when the key has become a transparent
    // palette entry.
    const bool sourceAlpha = colourType_ == kRGBA || hasColourKey_;
    try {
        useOneQuantizerThread();
        Quantiser q;
        q.attr = liq_attr_create_with_allocator(QuantizerHeap::allocate, QuantizerHeap::release);
        // Speed 1 is the library's slowest setting, with the best quality.
        if (q.attr == nullptr || liq_set_speed(q.attr, 1) != LIQ_OK)
            return false;
        std::vector<void*> rows;
        // rgb and rows must stay alive until the remapping is done: the library keeps pointers to
        // them and reads pixels during both quantisation and remapping.
        RGBRows rgb{pixels_.get(), hasColourKey_, colourKey_};
        if (colourType_ == kRGBA) {
            rows.resize(static_cast<std::size_t>(height_));
            for (int y = 0; y < height_; ++y)
                rows[y] = pixels_->row(y);
            q.image = liq_image_create_rgba_rows(q.attr, rows.data(), width_, height_, 0);
        } else {
            q.image = liq_image_create_custom(q.attr, rgbRow, &rgb, width_, height_, 0);
        }
        if (q.image == nullptr || liq_image_quantize(q.image, q.attr, &q.result) != LIQ_OK)
            return false;
        if (liq_set_dithering_level(q.result, 1.0f) != LIQ_OK)
            return false;
        // One byte per pixel without row padding, whatever the bit depth; stride_ becomes width_
        // for that reason.
        std::vector<std::uint8_t> remapped(static_cast<std::size_t>(width_) * height_);
        if (liq_write_remapped_image(q.result, q.image, remapped.data(), remapped.size()) != LIQ_OK)
            return false;
        // Read after the remapping, which may still adjust the colours. The palette belongs to
        // q.result, so its entries are copied before q ends.
        const liq_palette* palette = liq_get_palette(q.result);
        if (palette == nullptr || palette->count == 0)
            return false;

        std::vector<std::uint8_t> entries(static_cast<std::size_t>(palette->count) * 4);
        for (unsigned i = 0; i < palette->count; ++i) {
            entries[i * 4 + 0] = palette->entries[i].r;
            entries[i * 4 + 1] = palette->entries[i].g;
            entries[i * 4 + 2] = palette->entries[i].b;
            entries[i * 4 + 3] = palette->entries[i].a;
        }
        palette_ = std::move(entries);
        indices_ = std::move(remapped);
        bitDepth_ = paletteBitDepth(palette->count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Nothing from here on can fail, so the RGB or RGBA pixels can be given up.
    pixels_.reset();
    colourType_ = kPalette;
    stride_ = width_;
    paletteHasAlpha_ = sourceAlpha;
    hasColourKey_ = false;
    return true;
}
