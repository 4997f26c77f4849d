/*
 * Keeps a small per-thread stock of mapped memory blocks. keep() accepts a block while a scope is
 * open on the thread and evicts the oldest ones to stay within the limits; take() removes the
 * tightest fit and passes its ownership to the caller. Scopes only move a counter, and the close
 * that brings it to zero unmaps what is left. As the state is thread_local there is no locking,
 * and a scope must close on the thread that opened it.
 */
#include "platform/imaging/BufferPool.h"

#include <sys/mman.h>

#include "platform/imaging/BufferPool_p.h"

namespace imaging {

namespace {

struct Buffer {
    void* memory;
    std::size_t capacity;
};

// Plain fields only, so that a buffer freed late in a thread's end still finds a usable pool.
struct Pool {
    int scopes = 0;
    // The extra slot lets keep() append first and evict afterwards.
    Buffer buffers[BufferPoolScope::kMaxBuffers + 1] = {}; // oldest first
    std::size_t count = 0;
    std::size_t bytes = 0;

    ~Pool() { releaseAll(); }

    void releaseAll() {
        for (std::size_t i = 0; i < count; ++i)
            ::munmap(buffers[i].memory, buffers[i].capacity);
        count = 0;
        bytes = 0;
    }
    void remove(std::size_t index) {
        bytes -= buffers[index].capacity;
        for (std::size_t i = index + 1; i < count; ++i)
            buffers[i - 1] = buffers[i];
        --count;
    }
};

thread_local Pool threadPool;

} // namespace

namespace pool {

void* take(std::size_t bytes, std::size_t& capacity) noexcept {
    Pool& p = threadPool;
    std::size_t best = p.count;
    for (std::size_t i = 0; i < p.count; ++i) {
        const std::size_t c = p.buffers[i].capacity;
        // A request for 1 MiB accepts blocks of 1 to 2 MiB, and the smallest of them wins.
        if (c >= bytes && c / 2 <= bytes && (best == p.count || c < p.buffers[best].capacity))
            best = i;
    }
    if (best == p.count)
        return nullptr;
    void* memory = p.buffers[best].memory;
    capacity = p.buffers[best].capacity;
    p.remove(best);
    return memory;
}

bool keep(void* memory, std::size_t capacity) noexcept {
    Pool& p = threadPool;
    if (p.scopes == 0 || capacity > BufferPoolScope::kMaxBytes)
        return false;
    p.buffers[p.count++] = {memory, capacity};
    p.bytes += capacity;
    // The new block alone never exceeds kMaxBytes, so it survives even when all older ones are
    // evicted.
    while (p.count > BufferPoolScope::kMaxBuffers || p.bytes > BufferPoolScope::kMaxBytes) {
        ::munmap(p.buffers[0].memory, p.buffers[0].capacity);
        p.remove(0);
    }
    return true;
}

} // namespace pool

BufferPoolScope::BufferPoolScope() {
    ++threadPool.scopes;
}

BufferPoolScope::~BufferPoolScope() {
    if (--threadPool.scopes == 0)
        threadPool.releaseAll();
}

std::size_t BufferPoolScope::pooledBuffers() {
    return threadPool.count;
}

} // namespace imaging
