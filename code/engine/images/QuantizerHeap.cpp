/*
 * Gives out malloc blocks whose header stores the heap that was current on the allocating thread,
 * so release finds the right set even when another heap or thread is current by then. Constructor
 * and destructor push and pop that thread-local heap, so nested heaps must end in reverse order,
 * on the thread that made them.
 */
#include "engine/images/QuantizerHeap.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Each block starts with a header naming the heap that recorded it; the caller's part follows,
// aligned as libimagequant's SIMD code wants it.
constexpr std::size_t kHeader = 16;
static_assert(alignof(std::max_align_t) >= kHeader && sizeof(QuantizerHeap*) <= kHeader);

thread_local QuantizerHeap* current = nullptr;

} // namespace

QuantizerHeap::QuantizerHeap() : previous_(current) { current = this; }

QuantizerHeap::~QuantizerHeap() {
    current = previous_;
    for (void* block : blocks_)
        std::free(block);
}

void* QuantizerHeap::allocate(std::size_t size) noexcept {
    if (size > SIZE_MAX - kHeader)
        return nullptr;
    void* block = std::malloc(size + kHeader);
    if (block == nullptr)
        return nullptr;
    QuantizerHeap* heap = current;
    if (heap != nullptr) {
        // The insertion can throw, which must not leave a noexcept allocator: the unrecorded block
        // is freed and the failure becomes null.
        try {
            const std::lock_guard<std::mutex> lock(heap->mutex_);
            heap->blocks_.insert(block);
        } catch (...) {
            std::free(block);
            return nullptr;
        }
    }
    *static_cast<QuantizerHeap**>(block) = heap;
    return static_cast<char*>(block) + kHeader;
}

void QuantizerHeap::release(void* pointer) noexcept {
    if (pointer == nullptr)
        return;
    void* block = static_cast<char*>(pointer) - kHeader;
    if (QuantizerHeap* heap = *static_cast<QuantizerHeap**>(block)) {
        const std::lock_guard<std::mutex> lock(heap->mutex_);
        heap->blocks_.erase(block);
    }
    std::free(block);
}
