// Memory for libimagequant's handles. libimagequant 2.17 loses a row buffer each time it prepares
// a picture of more than 4 megapixels again (the image's converted-row buffer is allocated anew
// without the one it holds being freed: three buffers per palette reduction, 36 KB each at a width
// of 2300 pixels); later releases of the library free it. A heap records every block that handles
// made with its allocator take, and frees the ones still recorded when it ends.
//
// Use: construct a QuantizerHeap before the handles, so that it ends after all of them were
// destroyed, and make the attributes with
//     liq_attr_create_with_allocator(QuantizerHeap::allocate, QuantizerHeap::release)
// while it is alive. A heap serves the thread that made it (the library's own allocations happen
// on the calling thread while it runs with one thread); a block allocated on another thread, or
// while no heap is alive, is simply freed when released. One heap may be made inside another; the
// inner one is current until it ends.
#pragma once

#include <cstddef>
#include <mutex>
#include <unordered_set>

class QuantizerHeap {
public:
    QuantizerHeap();
    ~QuantizerHeap();
    QuantizerHeap(const QuantizerHeap&) = delete;
    QuantizerHeap& operator=(const QuantizerHeap&) = delete;

    // libimagequant's allocator: 16-byte aligned blocks, null when memory runs out.
    static void* allocate(std::size_t size) noexcept;
    // Takes only blocks that allocate gave.
    static void release(void* block) noexcept;

private:
    std::mutex mutex_;
    std::unordered_set<void*> blocks_; // what allocate gave out through this heap, not yet released
    QuantizerHeap* previous_;
};
