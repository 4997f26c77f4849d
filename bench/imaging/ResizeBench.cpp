// Super-sampling resize of a 24-megapixel RGB picture (6000 x 4000) to a quarter of its area,
// and the same for a grey and an RGBA picture and for a factor that is not a simple fraction; and
// the RGB picture fed to the band-wise resize 16 rows at a time (what a decoder hands it).
#include "platform/imaging/BandResizer.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Primitives.h"

#include <algorithm>
#include <random>

#include <benchmark/benchmark.h>

namespace {

// Channel samples are interleaved, so x runs over width times channels. The base value rises by
// one every 8 samples, and the cast to a byte wraps it past 255; the random part adds 0 to 15.
imaging::Image photo(int channels) {
    imaging::Image img = imaging::Image::allocate(6000, 4000, channels);
    // The fixed seed gives each run the same pixels, so timings compare like with like.
    std::mt19937 rng(42);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width() * channels; ++x)
            img.row(y)[x] = static_cast<std::uint8_t>((x + y) / 8 + (rng() & 15));
    return img;
}

// Both pictures are allocated before the loop, which keeps filling the source out of the timing.
// The factor applies to each side: 0.5 turns 6000 x 4000 into 3000 x 2000.
void resize(benchmark::State& state, int channels, double factor) {
    const imaging::Image src = photo(channels);
    imaging::Image dst = imaging::Image::allocate(imaging::scaledLength(src.width(), factor),
                                                  imaging::scaledLength(src.height(), factor), channels);
    for (auto _ : state) {
        if (imaging::resizeSuper(src.constView(), dst.view(), factor, factor) != imaging::Status::ok)
            state.SkipWithError("resize failed");
        // Together these two calls make the compiler treat the written pixels as used, so it
        // cannot drop the stores.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Throughput counts source bytes, not result bytes: 72,000,000 per iteration for RGB. The
    // 64-bit first factor matters, as 30 iterations already exceed a 32-bit int.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * src.width() * src.height() *
                            channels);
}

void resizeInBands(benchmark::State& state, int channels, double factor) {
    const imaging::Image src = photo(channels);
    imaging::Image dst = imaging::Image::allocate(imaging::scaledLength(src.width(), factor),
                                                  imaging::scaledLength(src.height(), factor), channels);
    constexpr int kBand = 16;
    for (auto _ : state) {
        // A new resizer starts each pass at the top row, so its construction is timed too.
        imaging::BandResizer resizer(src.width(), src.height(), dst.view(), factor, factor);
        // Bands go in from top to bottom, 250 for 4000 rows; the minimum would shorten the last
        // one if the height were not a multiple of 16.
        for (int y = 0; y < src.height(); y += kBand)
            if (resizer.push(src.constView().sub({0, y, src.width(), std::min(kBand, src.height() - y)})) !=
                imaging::Status::ok)
                state.SkipWithError("resize failed");
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * src.width() * src.height() *
                            channels);
}

void BM_Resize24MpRgbToQuarterArea(benchmark::State& s) {
    resize(s, 3, 0.5);
}
void BM_Resize24MpRgbBy0_37(benchmark::State& s) {
    resize(s, 3, 0.37);
}
void BM_Resize24MpGreyToQuarterArea(benchmark::State& s) {
    resize(s, 1, 0.5);
}
void BM_Resize24MpRgbaToQuarterArea(benchmark::State& s) {
    resize(s, 4, 0.5);
}

// Same picture and factor as BM_Resize24MpRgbBy0_37, so the two times show what feeding by bands
// costs or saves.
void BM_BandResize24MpRgbBy0_37(benchmark::State& s) {
    resizeInBands(s, 3, 0.37);
}

} // namespace

BENCHMARK(BM_Resize24MpRgbToQuarterArea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize24MpRgbBy0_37)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize24MpGreyToQuarterArea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize24MpRgbaToQuarterArea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandResize24MpRgbBy0_37)->Unit(benchmark::kMillisecond);
