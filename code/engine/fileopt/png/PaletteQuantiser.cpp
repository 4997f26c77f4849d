#include "engine/fileopt/png/PaletteQuantiser.h"

#include <algorithm>
#include <new>

#include <libimagequant.h>

#include "engine/images/QuantizerHeap.h"
#include "engine/images/QuantizerThreads.h"

namespace qvng {

namespace {

struct Release {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <class T> using Owned = std::unique_ptr<T, Release>;

// Shares of the progress: gathering the histogram, searching the palette, remapping.
constexpr float kGathered = 35, kSearched = 50;

// The caller's progress, asked no more once it said stop (libimagequant asks again on its way out).
struct Poll {
    const std::function<bool(float)>& progress;
    bool stopped = false;
    bool operator()(float percent) {
        if (!stopped && progress && !progress(percent))
            stopped = true;
        return !stopped;
    }
};

// A part of the work reported as its share of the whole.
struct Share {
    Poll* poll;
    float from, to;
    bool operator()(float percent) const { return (*poll)(from + (to - from) * percent / 100.0f); }
};

// libimagequant's callback: 1 goes on, 0 stops. Nothing is thrown into the library.
int liqProgress(float percent, void* context) {
    try {
        return (*static_cast<const Share*>(context))(percent) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace

PaletteQuantiser::Result PaletteQuantiser::quantise(const Settings& settings, const std::uint8_t* rgba,
                                                    int width, int height,
                                                    const std::function<bool(float)>& progress) {
    useOneQuantizerThread();
    // Declared before the handles, so that it ends after them: takes back what the library lost.
    const QuantizerHeap heap;
    Owned<liq_attr> attr(liq_attr_create_with_allocator(QuantizerHeap::allocate, QuantizerHeap::release));
    if (!attr) {
        failure_ = "out of memory";
        return kOutOfMemory;
    }
    if (liq_set_speed(attr.get(), settings.speed) != LIQ_OK ||
        liq_set_quality(attr.get(), settings.minQuality, settings.maxQuality) != LIQ_OK ||
        liq_set_max_colors(attr.get(), settings.maxColours) != LIQ_OK) {
        failure_ = "the quantiser refused the settings";
        return kFailed;
    }
    std::vector<void*> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = const_cast<std::uint8_t*>(rgba) + y * static_cast<std::size_t>(width) * 4;

    auto libraryFailure = [this](const char* step, liq_error error) {
        if (error == LIQ_ABORTED)
            return kCancelled;
        failure_ = std::string("the picture cannot be ") + step + " (libimagequant error " +
                   std::to_string(error) + ")";
        return error == LIQ_OUT_OF_MEMORY ? kOutOfMemory : kFailed;
    };

    Poll poll{progress};
    // The histogram, a strip of rows at a time.
    Owned<liq_histogram> histogram(liq_histogram_create(attr.get()));
    if (!histogram)
        return libraryFailure("gathered", LIQ_OUT_OF_MEMORY);
    const std::int64_t pixels = std::int64_t{width} * height;
    const int strip =
        pixels <= kWholePixels ? height : static_cast<int>(std::max<std::int64_t>(1, kStripPixels / width));
    // A picture gathered whole is remapped from the same image, which keeps what the library worked
    // out while gathering (its colours converted, its edges and noise) instead of doing it again.
    Owned<liq_image> whole;
    for (int y = 0; y < height; y += strip) {
        if (!Share{&poll, 0, kGathered}(static_cast<float>(y) * 100.0f / static_cast<float>(height)))
            return kCancelled;
        Owned<liq_image> part(liq_image_create_rgba_rows(attr.get(), rows.data() + y, width,
                                                         std::min(strip, height - y), settings.gamma));
        if (!part)
            return libraryFailure("gathered", LIQ_OUT_OF_MEMORY);
        if (const liq_error e = liq_histogram_add_image(histogram.get(), attr.get(), part.get()); e != LIQ_OK)
            return libraryFailure("gathered", e);
        if (strip == height)
            whole = std::move(part);
    }

    Share searching{&poll, kGathered, kSearched};
    if (progress)
        liq_attr_set_progress_callback(attr.get(), liqProgress, &searching);
    liq_result* searched = nullptr;
    const liq_error found = liq_histogram_quantize(histogram.get(), attr.get(), &searched);
    Owned<liq_result> result(searched);
    if (found == LIQ_QUALITY_TOO_LOW) {
        failure_ = "the quality would be below the minimum of " + std::to_string(settings.minQuality);
        return kQualityTooLow;
    }
    if (found != LIQ_OK || !result)
        return libraryFailure("quantised", found == LIQ_OK ? LIQ_OUT_OF_MEMORY : found);
    histogram.reset();

    Owned<liq_image> image =
        whole ? std::move(whole)
              : Owned<liq_image>(liq_image_create_rgba_rows(attr.get(), rows.data(), width, height, settings.gamma));
    if (!image)
        return libraryFailure("remapped", LIQ_OUT_OF_MEMORY);
    Share remapping{&poll, kSearched, 100};
    if (progress)
        liq_result_set_progress_callback(result.get(), liqProgress, &remapping);
    indices_.reset(new std::uint8_t[static_cast<std::size_t>(width) * static_cast<std::size_t>(height)]);
    std::vector<unsigned char*> indexRows(rows.size());
    for (std::size_t y = 0; y < indexRows.size(); ++y)
        indexRows[y] = indices_.get() + y * static_cast<std::size_t>(width);
    if (const liq_error e = liq_set_dithering_level(result.get(), settings.dithering); e != LIQ_OK)
        return libraryFailure("remapped", e);
    if (const liq_error e = liq_write_remapped_image_rows(result.get(), image.get(), indexRows.data());
        e != LIQ_OK)
        return libraryFailure("remapped", e);

    // Read after remapping, which may still refine the palette.
    const liq_palette* colours = liq_get_palette(result.get());
    if (colours == nullptr || colours->count == 0) {
        failure_ = "the quantiser gave no palette";
        return kFailed;
    }
    palette_.clear();
    for (unsigned i = 0; i < colours->count; ++i)
        palette_.push_back(
            {colours->entries[i].r, colours->entries[i].g, colours->entries[i].b, colours->entries[i].a});

    // The palette's quality, which the minimum of the settings was held to; the fastest speeds
    // measure none.
    quality_ = liq_get_quantization_quality(result.get());
    if (quality_ < 0)
        quality_ = 100;
    return kQuantised;
}

} // namespace qvng
