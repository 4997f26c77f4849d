/*
 * Checks image buffers, pixel primitives and the two resizes against results worked out
 * separately: by hand, by integer arithmetic or by areaMean's average in doubles. Source pictures
 * come from fixed seeds or constant fills, so a failure repeats on the next run. The whole-picture
 * resize is held to the exact mean, and the band-wise one must then give the same bytes however
 * its input is cut. Refused calls are told apart by their Status. Tests share only the helpers and
 * no state, so they can run in any order.
 */
#include "platform/imaging/BandResizer.h"
#include "platform/imaging/Image.h"
#include "platform/imaging/Primitives.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace imaging;

namespace {

// Given to BandResizer as its memory limit where a test is about pixels or other refusals, so that
// outOfMemory cannot get in the way.
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

// Fills row by row through row(y), because the stride may be larger than w * c; padding bytes are
// left as allocated. The standard fixes the sequence of mt19937, so a seed gives the same picture
// on every platform.
Image randomImage(int w, int h, int c, unsigned seed) {
    Image img = Image::allocate(w, h, c);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * c; ++x)
            img.row(y)[x] = static_cast<std::uint8_t>(rng());
    return img;
}

// Compares only the width * channels bytes of each row. The two views may have different strides,
// and padding holds no picture data, so one memcmp over the whole buffers would not do.
bool sameBytes(ConstView a, ConstView b) {
    if (a.width != b.width || a.height != b.height || a.channels != b.channels)
        return false;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.row(y), b.row(y), static_cast<size_t>(a.width * a.channels)) != 0)
            return false;
    return true;
}

// Direct two-dimensional area average of what output pixel (x, y) covers, in doubles.
double areaMean(ConstView src, double fx, double fy, int x, int y, int ch) {
    // Output pixel x covers the source from x / fx to (x + 1) / fx. At fx = 0.37, pixel 0 covers 0
    // to 2.7027 and pixel 1 goes on from there to 5.4054. The output width is trunc(fx * width),
    // so the clip to the source's edge only takes off rounding error.
    const double x0 = x / fx, x1 = std::min((x + 1) / fx, double(src.width));
    const double y0 = y / fy, y1 = std::min((y + 1) / fy, double(src.height));
    double sum = 0, area = 0;
    // Truncation gives the first source row touched, even partly; the loop ends at the first row
    // that starts at or past y1. An enlarged pixel may lie inside a single source row, which is
    // then visited once.
    for (int sy = int(y0); sy < src.height && sy < y1; ++sy)
        for (int sx = int(x0); sx < src.width && sx < x1; ++sx) {
            // Overlap of source pixel (sx, sy) with the covered rectangle, width times height. In
            // the example above, output pixel 0 takes samples 0 and 1 with width 1 and sample 2
            // with 0.7027; output pixel 1 takes the remaining 0.2973 of sample 2.
            const double a = (std::min(x1, sx + 1.0) - std::max(x0, double(sx))) *
                             (std::min(y1, sy + 1.0) - std::max(y0, double(sy)));
            sum += a * src.row(sy)[sx * src.channels + ch];
            area += a;
        }
    // Dividing by the area summed up, not by 1 / (fx * fy), keeps the weights' sum at 1 even where
    // the clip cut something off.
    return sum / area;
}

} // namespace

// A row of 33 pixels of 3 channels needs 99 bytes, so a stride that is a multiple of 64 must be at
// least 128. The start of the buffer and the stride are both checked, which together put every row
// on a 64-byte boundary.
TEST(ImagingBuffer, AllocatesAlignedRowsOrNothing) {
    Image img = Image::allocate(33, 7, 3);
    ASSERT_TRUE(img);
    EXPECT_EQ(img.stride() % 64, 0);
    EXPECT_GE(img.stride(), 99);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(img.data()) % 64, 0u);

    // Empty and negative sides, channel counts other than 1, 3 and 4, and sizes whose row length
    // in bytes does not fit an int: 0x40000000 x 4 is already 2^32. Each must give an empty image.
    struct Bad {
        int w, h, c;
    } bad[] = {{0, 5, 1},
               {5, 0, 3},
               {-1, 5, 4},
               {5, 5, 2},
               {5, 5, 0},
               {0x7fffffff, 1, 4},
               {0x40000000, 0x40000000, 4}};
    for (const Bad& b : bad)
        EXPECT_FALSE(Image::allocate(b.w, b.h, b.c)) << b.w << "x" << b.h << "x" << b.c;

    // A move hands the buffer over and leaves the source empty, which the bool conversion shows. A
    // clone must have a buffer of its own.
    Image moved = std::move(img);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(img);
    Image copy = moved.clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.data(), moved.data());
}

// The rectangle is x, y, width, height: its first pixel lies 7 * 4 bytes into row 4, and each of
// its rows is 5 * 4 = 20 bytes long.
TEST(ImagingCopy, CopiesARectangleAndChecksArguments) {
    Image src = randomImage(20, 10, 4, 1);
    Image dst = Image::allocate(5, 3, 4);
    ASSERT_EQ(copy(src.constView().sub({7, 4, 5, 3}), dst.view()), Status::ok);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(dst.row(y), src.row(4 + y) + 7 * 4, 20), 0);

    // Each of these destinations differs from the rectangle in one respect only, the first in
    // width and the second in channels, so the status shows which check refused it.
    Image small = Image::allocate(4, 3, 4);
    Image grey = Image::allocate(5, 3, 1);
    EXPECT_EQ(copy(src.constView().sub({7, 4, 5, 3}), small.view()), Status::badSize);
    EXPECT_EQ(copy(src.constView().sub({7, 4, 5, 3}), grey.view()), Status::badChannels);
    EXPECT_EQ(copy(ConstView{}, dst.view()), Status::nullBuffer);
}

// Goes from 3 to 4 channels and back, then from 1 to 4 and back. Narrowing must undo widening
// exactly, and the added fourth channel must hold the given constant in every pixel.
TEST(ImagingChannels, WidenNarrowAndSetChannel) {
    Image rgb = randomImage(9, 4, 3, 2);
    Image rgba = Image::allocate(9, 4, 4);
    ASSERT_EQ(widen(rgb.constView(), rgba.view(), 200), Status::ok);
    EXPECT_TRUE(channelEquals(rgba.constView(), 3, 200));
    EXPECT_EQ(rgba.row(2)[5 * 4 + 1], rgb.row(2)[5 * 3 + 1]);

    Image back = Image::allocate(9, 4, 3);
    ASSERT_EQ(narrow(rgba.constView(), back.view()), Status::ok);
    EXPECT_TRUE(sameBytes(back.constView(), rgb.constView()));

    // rgba is reused, so its old colours and the alpha of 200 must be overwritten. A grey value is
    // repeated in the colour channels, which is why narrowing to one channel gives the grey
    // picture back.
    Image grey = randomImage(9, 4, 1, 3);
    ASSERT_EQ(widen(grey.constView(), rgba.view(), 7), Status::ok);
    EXPECT_EQ(rgba.row(3)[8 * 4 + 0], grey.row(3)[8]);
    EXPECT_EQ(rgba.row(3)[8 * 4 + 2], grey.row(3)[8]);
    Image first = Image::allocate(9, 4, 1);
    ASSERT_EQ(narrow(rgba.constView(), first.view()), Status::ok);
    EXPECT_TRUE(sameBytes(first.constView(), grey.constView()));

    // Alpha now varies with the random grey picture, so it no longer equals the 7 set by widen.
    // Channel indices start at 0, hence 4 is one past the last; a source of four channels cannot
    // be widened.
    ASSERT_EQ(setChannel(grey.constView(), rgba.view(), 3), Status::ok);
    EXPECT_EQ(rgba.row(1)[2 * 4 + 3], grey.row(1)[2]);
    EXPECT_FALSE(channelEquals(rgba.constView(), 3, 7));
    EXPECT_EQ(setChannel(grey.constView(), rgba.view(), 4), Status::badArgument);
    EXPECT_EQ(widen(rgba.constView(), rgba.view(), 0), Status::badChannels);
}

// A pixel matches only if all its channels do. The samples that must not match differ from the key
// in the last channel, in the first, or in the order of the same values. Index i maps to row i /
// 3, column i % 3.
TEST(ImagingCompare, MasksPixelsEqualOrNotToAColour) {
    Image img = Image::allocate(3, 2, 3);
    const std::uint8_t px[6][3] = {{1, 2, 3}, {1, 2, 4}, {0, 2, 3}, {1, 2, 3}, {3, 2, 1}, {1, 2, 3}};
    for (int i = 0; i < 6; ++i)
        std::memcpy(img.row(i / 3) + (i % 3) * 3, px[i], 3);
    Image mask = Image::allocate(3, 2, 1);
    const std::uint8_t key[3] = {1, 2, 3};
    ASSERT_EQ(compareConstant(img.constView(), key, Compare::equal, mask.view()), Status::ok);
    const std::uint8_t expectEq[6] = {255, 0, 0, 255, 0, 255};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mask.row(i / 3)[i % 3], expectEq[i]) << i;
    // The mask of notEqual is the exact complement: 255 where equal gave 0, and 0 where it gave
    // 255.
    ASSERT_EQ(compareConstant(img.constView(), key, Compare::notEqual, mask.view()), Status::ok);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mask.row(i / 3)[i % 3], 255 - expectEq[i]) << i;
}

// An order lists channel indices: {2, 1, 0} exchanges the first and third, and a 3 in fourth place
// leaves alpha alone.
TEST(ImagingSwap, ReordersChannelsIntoAnotherBufferOrInPlace) {
    Image bgr = randomImage(5, 3, 3, 4);
    Image rgb = Image::allocate(5, 3, 3);
    const int order3[3] = {2, 1, 0};
    ASSERT_EQ(swapChannels(bgr.constView(), rgb.view(), order3), Status::ok);
    EXPECT_EQ(rgb.row(2)[4 * 3 + 0], bgr.row(2)[4 * 3 + 2]);
    EXPECT_EQ(rgb.row(2)[4 * 3 + 2], bgr.row(2)[4 * 3 + 0]);

    Image bgra = randomImage(5, 3, 4, 5);
    // The in-place form overwrites its input, so the expected values have to come from a copy made
    // before the call.
    Image before = bgra.clone();
    const int order4[4] = {2, 1, 0, 3};
    ASSERT_EQ(swapChannels(bgra.view(), order4), Status::ok);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(bgra.row(1)[x * 4 + 0], before.row(1)[x * 4 + 2]);
        EXPECT_EQ(bgra.row(1)[x * 4 + 2], before.row(1)[x * 4 + 0]);
        EXPECT_EQ(bgra.row(1)[x * 4 + 3], before.row(1)[x * 4 + 3]);
    }
    // Index 3 does not exist in a picture of three channels.
    const int badOrder[3] = {0, 1, 3};
    EXPECT_EQ(swapChannels(bgr.constView(), rgb.view(), badOrder), Status::badArgument);
}

// At factor 1 on both axes no averaging may alter a byte, whatever the channel count.
TEST(ImagingResize, ScaleOneIsAnExactCopy) {
    for (int c : {1, 3, 4}) {
        Image src = randomImage(37, 11, c, 6 + c);
        Image dst = Image::allocate(37, 11, c);
        ASSERT_EQ(resizeSuper(src.constView(), dst.view(), 1.0, 1.0), Status::ok);
        EXPECT_TRUE(sameBytes(src.constView(), dst.constView())) << c;
    }
    // One axis at 1: that axis is untouched, the other averaged.
    Image src = randomImage(8, 6, 1, 9);
    // Six rows at 0.5 give three, each the mean of two source rows with halves rounded up: 10 and
    // 11 give (21 + 1) / 2 = 11.
    Image dst = Image::allocate(8, 3, 1);
    ASSERT_EQ(resizeSuper(src.constView(), dst.view(), 1.0, 0.5), Status::ok);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dst.row(y)[x], (src.row(2 * y)[x] + src.row(2 * y + 1)[x] + 1) / 2);
}

// Both factors are 0.5, so four samples weigh the same. Adding 2 before the division by 4 rounds
// to nearest with halves up: a sum of 9 gives 2, a sum of 10 gives 3.
TEST(ImagingResize, HalvingAveragesEachTwoByTwoBlock) {
    Image src = randomImage(6, 4, 3, 10);
    Image dst = Image::allocate(3, 2, 3);
    ASSERT_EQ(resizeSuper(src.constView(), dst.view(), 0.5, 0.5), Status::ok);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                const int sum = src.row(2 * y)[(2 * x) * 3 + ch] + src.row(2 * y)[(2 * x + 1) * 3 + ch] +
                                src.row(2 * y + 1)[(2 * x) * 3 + ch] +
                                src.row(2 * y + 1)[(2 * x + 1) * 3 + ch];
                EXPECT_EQ(dst.row(y)[x * 3 + ch], (sum + 2) / 4) << x << "," << y << "," << ch;
            }
}

// The factors make output pixels start and end inside source pixels, leave one axis at 1, enlarge
// (2.5 by 1.7) and shrink 64 x 64 to a single pixel. areaMean is the reference for all of them.
TEST(ImagingResize, MatchesDirectAreaAverageForAnyFactor) {
    struct Case {
        int w, h, c;
        double fx, fy;
    } cases[] = {
        {100, 80, 3, 0.37, 0.61},        {97, 13, 1, 0.1, 0.9},
        {50, 50, 4, 0.333333, 0.25},     {7, 9, 3, 0.99, 0.5},
        {300, 2, 1, 0.01, 1.0},          {5, 4, 4, 2.5, 1.7},
        {64, 64, 1, 1.0 / 64, 1.0 / 64},
    };
    for (const Case& k : cases) {
        Image src = randomImage(k.w, k.h, k.c, unsigned(k.w * 31 + k.h));
        const int ow = scaledLength(k.w, k.fx), oh = scaledLength(k.h, k.fy);
        Image dst = Image::allocate(ow, oh, k.c);
        ASSERT_EQ(resizeSuper(src.constView(), dst.view(), k.fx, k.fy), Status::ok);
        // Rounded to nearest: never more than half a level (plus float noise) from the exact mean.
        double worst = 0;
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x)
                for (int ch = 0; ch < k.c; ++ch) {
                    const double want = areaMean(src.constView(), k.fx, k.fy, x, y, ch);
                    worst = std::max(worst, std::abs(dst.row(y)[x * k.c + ch] - want));
                }
        EXPECT_LE(worst, 0.501) << k.w << "x" << k.h << " by " << k.fx << "," << k.fy;
    }
}

// 10 * 0.35 = 3.5 is cut to 3, not rounded to 4. The tiny excess over a third keeps the second
// product just above 100, so truncation cannot drop it to 99.
TEST(ImagingResize, OutputSizeIsTruncatedProductAndConstantStaysConstant) {
    EXPECT_EQ(scaledLength(10, 0.35), 3);
    EXPECT_EQ(scaledLength(300, 1.0 / 3.0 + 1e-12), 100);
    // Source is a sub-view (stride larger than its row); destination larger than the result:
    // only the result's rectangle is written.
    Image big = Image::allocate(40, 40, 4);
    std::memset(big.data(), 77, big.byteCount());
    Image dst = Image::allocate(20, 20, 4);
    std::memset(dst.data(), 1, dst.byteCount());
    // 23 * 0.45 = 10.35 and 17 * 0.7 = 11.9, so the result is 10 x 11 inside a 20 x 20
    // destination. Inside it every byte must be 77, since weights that sum to 1 keep a constant;
    // outside it the 1s must survive.
    ASSERT_EQ(resizeSuper(big.constView().sub({3, 5, 23, 17}), dst.view(), 0.45, 0.7), Status::ok);
    const int ow = scaledLength(23, 0.45), oh = scaledLength(17, 0.7);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20 * 4; ++x)
            ASSERT_EQ(dst.row(y)[x], (y < oh && x < ow * 4) ? 77 : 1) << x << "," << y;
}

// Each call breaks one rule: a factor that is zero or not finite, an output side of zero, a
// channel count that differs from the source's, or a source without a buffer.
TEST(ImagingResize, RefusesBadArguments) {
    Image src = randomImage(4, 4, 3, 11);
    Image dst = Image::allocate(4, 4, 3);
    Image grey = Image::allocate(4, 4, 1);
    EXPECT_EQ(resizeSuper(src.constView(), dst.view(), 0.0, 1.0), Status::badArgument);
    EXPECT_EQ(resizeSuper(src.constView(), dst.view(), 1.0, NAN), Status::badArgument);
    EXPECT_EQ(resizeSuper(src.constView(), dst.view(), INFINITY, 1.0), Status::badArgument);
    EXPECT_EQ(resizeSuper(src.constView(), dst.view(), 0.1, 1.0), Status::badSize); // trunc(0.4) = 0
    EXPECT_EQ(resizeSuper(src.constView(), grey.view(), 0.5, 0.5), Status::badChannels);
    EXPECT_EQ(resizeSuper(ConstView{}, dst.view(), 0.5, 0.5), Status::nullBuffer);
}

// Fed in bands of uneven heights, the band-wise resize writes exactly what the whole-picture one
// writes, and so stays within half a level of the direct area average.
TEST(ImagingBandResize, EqualsTheWholePictureResizeInAnyBands) {
    // Adds factors of exactly 1 on either axis or on both to the fractional, enlarging and
    // single-pixel cases.
    struct Case {
        int w, h, c;
        double fx, fy;
    } cases[] = {
        {100, 80, 3, 0.37, 0.61}, {97, 13, 1, 0.1, 0.9},     {50, 50, 4, 0.333333, 0.25},
        {7, 9, 3, 0.99, 0.5},     {300, 20, 1, 0.01, 0.05}, {5, 4, 4, 2.5, 1.7},
        {64, 64, 1, 1.0 / 64, 1.0 / 64}, {33, 40, 3, 1.0, 0.3}, {40, 33, 3, 0.3, 1.0},
        {31, 17, 1, 1.0, 1.0},
    };
    // One generator serves all cases, so the cuts differ from case to case yet are the same in
    // every run.
    std::mt19937 rng(5);
    for (const Case& k : cases) {
        Image src = randomImage(k.w, k.h, k.c, unsigned(k.w * 17 + k.h));
        const int ow = scaledLength(k.w, k.fx), oh = scaledLength(k.h, k.fy);
        Image whole = Image::allocate(ow, oh, k.c);
        ASSERT_EQ(resizeSuper(src.constView(), whole.view(), k.fx, k.fy), Status::ok);
        // The bands are single rows, then 1 to 3 rows, then 1 to 1000 rows, cut to what is left of
        // the source. An output row may thus get its source rows from several pushes, or one push
        // may complete many output rows.
        for (int maxBand : {1, 3, 1000}) {
            Image banded = Image::allocate(ow, oh, k.c);
            BandResizer resizer(k.w, k.h, banded.view(), k.fx, k.fy, kNoLimit);
            ASSERT_EQ(resizer.status(), Status::ok);
            for (int y = 0; y < k.h;) {
                const int n = std::min(k.h - y, 1 + static_cast<int>(rng() % static_cast<unsigned>(maxBand)));
                ASSERT_EQ(resizer.push(src.constView().sub({0, y, k.w, n})), Status::ok);
                y += n;
            }
            // The last output row must be out as soon as the last source row is in; there is no
            // closing call.
            EXPECT_EQ(resizer.rowsWritten(), oh);
            EXPECT_TRUE(sameBytes(banded.constView(), whole.constView()))
                << k.w << "x" << k.h << " by " << k.fx << "," << k.fy << " in bands up to " << maxBand;
            double worst = 0;
            for (int y = 0; y < oh; ++y)
                for (int x = 0; x < ow; ++x)
                    for (int ch = 0; ch < k.c; ++ch)
                        worst = std::max(worst, std::abs(banded.row(y)[x * k.c + ch] -
                                                         areaMean(src.constView(), k.fx, k.fy, x, y, ch)));
            EXPECT_LE(worst, 0.501) << k.w << "x" << k.h;
        }
    }
}

// A constructor reports refusal through status(), while push returns its own. Both halves use 8
// source rows at 0.5, which give the 4 rows of dst.
TEST(ImagingBandResize, RefusesBadArgumentsAndRowsPastTheSource) {
    Image dst = Image::allocate(4, 4, 3);
    EXPECT_EQ(BandResizer(8, 8, dst.view(), 0.0, 0.5, kNoLimit).status(), Status::badArgument);
    EXPECT_EQ(BandResizer(8, 8, View{}, 0.5, 0.5, kNoLimit).status(), Status::nullBuffer);
    EXPECT_EQ(BandResizer(8, 1, dst.view(), 0.5, 0.5, kNoLimit).status(), Status::badSize); // trunc(0.5) = 0
    // The working memory is told before it is had: a window of 148 rows of 64 MiB is not.
    const Image small = Image::allocate(200, 200, 4);
    EXPECT_EQ(BandResizer(1 << 24, 65537, small.view(), 200.0 / (1 << 24), 200.0 / 65537, 512u << 20).status(),
              Status::outOfMemory);
    // Even this small resize needs more than 100 bytes of working memory; the 64 KiB given to the
    // next resizer are enough.
    EXPECT_EQ(BandResizer(8, 8, dst.view(), 0.5, 0.5, 100).status(), Status::outOfMemory);
    BandResizer resizer(8, 8, dst.view(), 0.5, 0.5, 64 * 1024);
    Image band = randomImage(8, 5, 3, 12);
    Image grey = randomImage(8, 2, 1, 13);
    // A refused push must leave the resizer as it was: the good band after these two is still
    // taken as the first rows.
    EXPECT_EQ(resizer.push(grey.constView()), Status::badChannels);
    EXPECT_EQ(resizer.push(band.constView().sub({0, 0, 7, 5})), Status::badSize);
    EXPECT_EQ(resizer.push(band.constView()), Status::ok);
    // A band that would run past the source is refused as a whole, not cut to the three rows still
    // missing, so the count stays at 5 and those three can follow.
    EXPECT_EQ(resizer.push(band.constView()), Status::badSize); // 10 rows of 8
    EXPECT_EQ(resizer.rowsReceived(), 5);
    EXPECT_EQ(resizer.push(band.constView().sub({0, 0, 8, 3})), Status::ok);
    EXPECT_EQ(resizer.rowsWritten(), 4);
}
