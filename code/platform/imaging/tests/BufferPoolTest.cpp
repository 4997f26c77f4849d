// Bitmap buffers are reused between the pictures of one file: the pages of a reused buffer are
// already there (no page faults), and everything goes back to the system when the file ends.
#include <sys/resource.h>

#include <cstring>

#include <gtest/gtest.h>

#include "platform/imaging/BufferPool.h"
#include "platform/imaging/Image.h"

using imaging::BufferPoolScope;
using imaging::Image;

namespace {

long faults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Page faults taken while a picture of that size is allocated and filled.
long faultsOfFilling(int width, int height) {
    const long before = faults();
    Image image = Image::allocate(width, height, 3);
    std::memset(image.data(), 1, image.byteCount());
    return faults() - before;
}

} // namespace

TEST(BufferPool, PicturesOfOneFileReuseBuffersThatGoBackWhenItEnds) {
    {
        const BufferPoolScope file;
        faultsOfFilling(2048, 1536);
        EXPECT_EQ(BufferPoolScope::pooledBuffers(), 1u);
        // The next picture of that size, or a little smaller, finds its pages in place.
        EXPECT_EQ(faultsOfFilling(2048, 1536), 0);
        EXPECT_EQ(faultsOfFilling(1900, 1500), 0);
        {
            // A file inside the file (a zip entry) shares the buffers and keeps them.
            const BufferPoolScope entry;
            EXPECT_EQ(faultsOfFilling(2048, 1536), 0);
        }
        EXPECT_EQ(BufferPoolScope::pooledBuffers(), 1u);
        // A buffer is not taken for a picture of less than half its size.
        EXPECT_GT(faultsOfFilling(1000, 700), 0);
        EXPECT_EQ(BufferPoolScope::pooledBuffers(), 2u);
    }
    EXPECT_EQ(BufferPoolScope::pooledBuffers(), 0u);
    // Without an open scope a freed buffer goes back at once.
    EXPECT_GT(faultsOfFilling(2048, 1536), 0);
    EXPECT_EQ(BufferPoolScope::pooledBuffers(), 0u);
}

TEST(BufferPool, KeepsAFewBuffersUpToItsSize) {
    const BufferPoolScope file;
    {
        Image held[BufferPoolScope::kMaxBuffers + 2];
        for (Image& image : held)
            image = Image::allocate(1024, 1024, 3);
    }
    EXPECT_EQ(BufferPoolScope::pooledBuffers(), BufferPoolScope::kMaxBuffers);
    {
        // Three of 20 MB: the oldest goes once the pool would hold more than its size.
        Image held[3];
        for (Image& image : held)
            image = Image::allocate(4096, 1700, 3);
    }
    EXPECT_EQ(BufferPoolScope::pooledBuffers(), 2u);
}
