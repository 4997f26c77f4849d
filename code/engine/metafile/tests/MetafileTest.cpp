/*
 * Builds small EMF and WMF metafiles in memory, renders them and checks the size and pixels of the
 * result, or that there is no picture or an exception. The pixel check recomputes the colour
 * pattern from the coordinates, so a picture that is upside down, shifted or has its channels
 * swapped fails.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/images/RasterImage.h"
#include "engine/metafile/Metafile.h"
#include "engine/streams/MemoryInputStream.h"
#include "MetafileBuilder.h"

using namespace metafiletest;

namespace {

// Takes ownership of the raw pointer; a null one becomes an empty pointer, which the tests read as
// "no picture".
std::unique_ptr<RasterImage> render(const Bytes& bytes, bool isEMF) {
    MemoryInputStream in(bytes.data(), std::uint32_t(bytes.size()));
    Metafile metafile(in, isEMF, std::int32_t(bytes.size()));
    return std::unique_ptr<RasterImage>(metafile.renderToRasterImage());
}

// Pixel (x, y) of the test bitmap is (x * 5, y * 7, 100), counted from the top row.
void expectTestPixels(const RasterImage& picture) {
    const FastImage& bitmap = picture.bitmap();
    // A failed ASSERT leaves just this helper, before the three-byte steps below read another
    // pixel layout.
    ASSERT_EQ(bitmap.getColourType(), FastImage::kRGB);
    for (int y : {0, 5, picture.getHeight() - 1})
        for (int x : {0, 7, picture.getWidth() - 1}) {
            const std::uint8_t* p = bitmap.getPixels() + y * bitmap.getStride() + x * 3;
            EXPECT_EQ(p[0], std::uint8_t(x * 5)) << x << "," << y;
            EXPECT_EQ(p[1], std::uint8_t(y * 7)) << x << "," << y;
            EXPECT_EQ(p[2], 100) << x << "," << y;
        }
}

} // namespace

TEST(Metafile, GivesTheBitmapUprightAndCutToWhatIsShown) {
    const Dib dib = makeDib(40, 30);
    auto whole = render(Emf().stretchDIBits(dib, 0, 0, 40, 30).build(), true);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->getWidth(), 40);
    EXPECT_EQ(whole->getHeight(), 30);
    expectTestPixels(*whole);

    Emf cut;
    // The cut takes columns from the right and rows from the bottom, so the pattern still starts
    // at (0, 0).
    cut.bounds[2] = 19;
    cut.bounds[3] = 14;
    auto part = render(cut.stretchDIBits(dib, 0, 0, 40, 30).build(), true);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->getWidth(), 19);
    EXPECT_EQ(part->getHeight(), 14);
    expectTestPixels(*part);

    auto wmf = render(Wmf().windowExt(40, 30).stretchDIB(dib, 0, 0, 40, 30).build(), false);
    ASSERT_TRUE(wmf);
    expectTestPixels(*wmf);
}

TEST(Metafile, SourceRectangleAFewUnitsWiderThanTheBitmapIsCutAtItsWidth) {
    const Dib dib = makeDib(40, 30);
    auto two = render(Emf().stretchDIBits(dib, 0, 0, 40, 30, 0x00CC0020, 0, 42).build(), true);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->getWidth(), 40);
    // Far wider is no bitmap of this metafile.
    EXPECT_FALSE(render(Emf().stretchDIBits(dib, 0, 0, 40, 30, 0x00CC0020, 0, 50).build(), true));
}

TEST(Metafile, NoBitmapOrBadInput) {
    const Dib dib = makeDib(40, 30);
    // The same metafile without the extra record renders in the first test.
    EXPECT_FALSE(render(Emf().stretchDIBits(dib, 0, 0, 40, 30).record(43, {0, 0, 5, 5}).build(), true));
    // A bitmap the picture layer refuses (run-length encoded) gives no picture either.
    Dib rle = makeDib(40, 30, 8);
    // This sets just the compression field; the pixel bytes stay as they were.
    rle.bytes[16] = 1;
    EXPECT_FALSE(render(Emf().stretchDIBits(rle, 0, 0, 40, 30).build(), true));

    const Bytes bytes = Emf().stretchDIBits(dib, 0, 0, 40, 30).build();
    MemoryInputStream in(bytes.data(), std::uint32_t(bytes.size()));
    // The size given is 100 bytes short, and the constructor itself must throw, before rendering.
    EXPECT_THROW(Metafile(in, true, std::int32_t(bytes.size()) - 100), UnexpectedEOFException);
}
