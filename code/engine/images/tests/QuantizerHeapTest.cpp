// libimagequant 2.17 loses three row buffers each time it reduces a picture of more than 4
// megapixels to a palette; none of it may stay with the program.
#include "engine/images/QuantizerHeap.h"

#include <gtest/gtest.h>

#include "PictureTestSupport.h"
#include "TestSupport.h"

using namespace pictest;

TEST(QuantizerHeap, PaletteReductionOfALargePictureKeepsNoMemory) {
    trmtest::TempDir dir;
    writeTwoColourPng(dir / "large.png", 2049, 2048);
    const RasterImage picture = decodeFile(dir / "large.png", FastImage::kSourcePNG);
    {
        // The first reduction sets up what the threading library keeps for the thread.
        RasterImage first(picture);
        ASSERT_TRUE(first.quantizeToPalette());
    }
    const std::size_t before = heapBytesInUse();
    {
        RasterImage second(picture);
        ASSERT_TRUE(second.quantizeToPalette());
    }
    EXPECT_LT(static_cast<double>(heapBytesInUse()) - static_cast<double>(before), 16384.0);
}

TEST(QuantizerHeap, BlocksAreAlignedAndReleasedWithOrWithoutAHeap) {
    void* outside = QuantizerHeap::allocate(100);
    ASSERT_NE(outside, nullptr);
    {
        const QuantizerHeap heap;
        void* kept = QuantizerHeap::allocate(24);
        void* lost = QuantizerHeap::allocate(4000);
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(lost, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lost) % 16, 0u);
        QuantizerHeap::release(kept);
        QuantizerHeap::release(outside); // made before the heap: simply freed
    }
    EXPECT_EQ(QuantizerHeap::allocate(SIZE_MAX - 8), nullptr);
}
