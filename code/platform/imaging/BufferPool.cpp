#include "platform/imaging/BufferPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <vector>

#include "platform/imaging/BufferPool_p.h"

namespace imaging {

namespace {

struct Buffer {
    void* memory;
    std::size_t capacity;
};

struct Pool {
    int scopes = 0;
    // Oldest first; never more than kMaxBuffers, so no allocation happens while freeing.
    std::vector<Buffer> buffers;
    std::size_t bytes = 0;

    Pool() { buffers.reserve(BufferPoolScope::kMaxBuffers + 1); }
    ~Pool() { releaseAll(); }

    void releaseAll() {
        for (const Buffer& b : buffers)
            ::munmap(b.memory, b.capacity);
        buffers.clear();
        bytes = 0;
    }
};

thread_local Pool threadPool;

} // namespace

namespace pool {

void* take(std::size_t bytes, std::size_t& capacity) noexcept {
    Pool& p = threadPool;
    auto best = p.buffers.end();
    for (auto it = p.buffers.begin(); it != p.buffers.end(); ++it)
        if (it->capacity >= bytes && it->capacity / 2 <= bytes &&
            (best == p.buffers.end() || it->capacity < best->capacity))
            best = it;
    if (best == p.buffers.end())
        return nullptr;
    void* memory = best->memory;
    capacity = best->capacity;
    p.bytes -= capacity;
    p.buffers.erase(best);
    return memory;
}

bool keep(void* memory, std::size_t capacity) noexcept {
    Pool& p = threadPool;
    if (p.scopes == 0 || capacity > BufferPoolScope::kMaxBytes)
        return false;
    p.buffers.push_back({memory, capacity});
    p.bytes += capacity;
    while (p.buffers.size() > BufferPoolScope::kMaxBuffers || p.bytes > BufferPoolScope::kMaxBytes) {
        ::munmap(p.buffers.front().memory, p.buffers.front().capacity);
        p.bytes -= p.buffers.front().capacity;
        p.buffers.erase(p.buffers.begin());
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
    return threadPool.buffers.size();
}

} // namespace imaging
