#include "engine/fileopt/png/PalettePngWriter.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

using qvng::PalettePngWriter;

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The least CPU time of three runs: what the work costs, with a busy machine's noise left out.
template <class Work> double leastSeconds(Work work) {
    double least = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double start = cpuSeconds();
        work();
        least = std::min(least, cpuSeconds() - start);
    }
    return least;
}

} // namespace

// The zlib settings are chosen on a sample, so a picture is compressed about once, as the pngquant
// program compresses it: the encoding costs at most three times one strongest-level pass
// of zlib over the same rows (compressing it with each of four settings cost five to six).
TEST(PalettePngWriter, CompressesAPictureAboutOnce) {
    // 1280 x 800 of a screen's kind: lines of word-like runs of dithered colours on a plain ground.
    const int width = 1280, height = 800;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height);
    std::uint32_t random = 1;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        random = random * 1664525u + 1013904223u;
        const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        const bool ink = y % 18 < 10 && (x / 40 + y / 18) % 5 != 0;
        indices[i] = static_cast<std::uint8_t>(ink ? 1 + (random >> 24) % 39 : 0);
    }
    PalettePngWriter::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.indices = indices.data();
    for (int i = 0; i < 40; ++i)
        picture.palette.push_back({static_cast<std::uint8_t>(i * 6), static_cast<std::uint8_t>(255 - i * 5),
                                   static_cast<std::uint8_t>(i * 3), 255});

    // What libpng hands zlib: a filter byte, then the row.
    std::vector<Bytef> rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), indices.begin() + static_cast<std::ptrdiff_t>(y) * width,
                    indices.begin() + static_cast<std::ptrdiff_t>(y + 1) * width);
    }
    std::vector<Bytef> compressed(compressBound(static_cast<uLong>(rows.size())));
    const double onePass = leastSeconds([&] {
        uLongf size = static_cast<uLongf>(compressed.size());
        ASSERT_EQ(compress2(compressed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION),
                  Z_OK);
    });
    PalettePngWriter writer;
    const double encoding =
        leastSeconds([&] { ASSERT_EQ(writer.encode(picture, false, {}), PalettePngWriter::kWritten); });
    EXPECT_LT(encoding, 3.0 * onePass) << "encoding " << encoding << " s, one pass " << onePass << " s";
}
