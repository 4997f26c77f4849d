// A JPEG resampled to at most half its size is decoded at a reduced scale: on the photographs of
// the corpus, what the engine writes must stay as close to the area average of the whole picture
// as it was when every picture was decoded whole (at most 0.2 dB less).
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "PictureTestSupport.h"
#include "TestSupport.h"

using namespace pictest;

namespace {

constexpr int JPEG = FastImage::kSourceJPEG;

double psnr(const FastImage& a, const FastImage& b) {
    const int channels = memoryChannels(a.getColourType());
    double squares = 0;
    for (int y = 0; y < a.getHeight(); ++y) {
        const std::uint8_t* p = a.getPixels() + std::ptrdiff_t(y) * a.getStride();
        const std::uint8_t* q = b.getPixels() + std::ptrdiff_t(y) * b.getStride();
        for (int i = 0; i < a.getWidth() * channels; ++i)
            squares += double(p[i] - q[i]) * double(p[i] - q[i]);
    }
    const double mse = squares / (double(a.getWidth()) * a.getHeight() * channels);
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The picture as the engine writes it (JPEG level 7), read back.
RasterImage written(RasterImage picture) {
    picture.setJPEGQuality(7);
    return decodeBytes(saved(picture, FastImage::kSaveJPEG), JPEG);
}

} // namespace

TEST(JPEGScaledDecodingCorpus, StaysAsCloseToTheAreaAverageOfTheWholePicture) {
    TRM_REQUIRE_CORPUS("images");
    int compared = 0;
    for (const auto& file : trmtest::corpusFiles("images", {".jpg", ".jpeg"})) {
        const RasterImage header = decodeFile(file, JPEG);
        if (header.getWidth() < 256 || header.getHeight() < 256)
            continue;
        // Divisors that decode colour pictures at 1/2 (exactly, and with averaging after), 1/4 and
        // 1/8, and one that leaves too little averaging after 1/2 (decoded whole); the last case
        // crops first on the grid of 1/8.
        const struct {
            double divisor;
            bool crop;
            bool scaled;
        } cases[] = {{2.0, false, true}, {2.6, false, false}, {3.5, false, true},
                     {5.0, false, true}, {9.0, false, true},  {3.0, true, true}};
        const bool colour = header.bitmap().getColourType() == FastImage::kRGB;
        for (const auto& c : cases) {
            // Two decodings: a handle's copies share its pixels once decoded.
            RasterImage whole = decodeFile(file, JPEG);
            RasterImage scaled = decodeFile(file, JPEG);
            int width = header.getWidth(), height = header.getHeight();
            if (c.crop) {
                width -= 32, height -= 16;
                whole.crop(16, 8, width, height);
                scaled.crop(16, 8, width, height);
            }
            width = int(width / c.divisor), height = int(height / c.divisor);
            // Decoded whole first, as every picture was: the reference and today's result.
            whole.bitmap();
            whole.resample(width, height);
            scaled.resample(width, height);

            const double before = psnr(written(whole).bitmap(), whole.bitmap());
            const double after = psnr(written(scaled).bitmap(), whole.bitmap());
            const double unencoded = psnr(scaled.bitmap(), whole.bitmap());
            std::printf("%-36s 1/%.1f%s  %4d x %-4d  whole %.2f dB  scaled %.2f dB  (%+.2f); before encoding %.2f dB\n",
                        file.filename().string().c_str(), c.divisor, c.crop ? " cropped" : "", width, height, before,
                        after, after - before, unencoded);
            EXPECT_GE(after, before - 0.2) << file.filename() << " 1/" << c.divisor;
            // Decoded at a scale the pixels differ a little from the whole picture's average.
            EXPECT_EQ(unencoded < 99, colour && c.scaled) << file.filename() << " 1/" << c.divisor;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}
