// Pixel buffers kept for reuse while one file is optimised. A fresh mapping costs a page fault for
// every page on first touch, and a document of many photographs paid that for each picture. While a
// BufferPoolScope is open on a thread, the bitmap-sized buffers freed on that thread are kept (a
// few, up to kMaxBytes in all) and handed to that thread's next allocations that fit them; when its
// outermost scope closes they go back to the system, so what stays between files is what it was.
#pragma once

#include <cstddef>

namespace imaging {

class BufferPoolScope {
public:
    static constexpr std::size_t kMaxBuffers = 4;
    static constexpr std::size_t kMaxBytes = std::size_t(48) << 20;

    // Scopes nest: an inner one (a file inside a zip) shares the outer one's buffers.
    BufferPoolScope();
    ~BufferPoolScope();
    BufferPoolScope(const BufferPoolScope&) = delete;
    BufferPoolScope& operator=(const BufferPoolScope&) = delete;

    // Buffers the calling thread's pool holds now (for tests and measurements).
    static std::size_t pooledBuffers();
};

} // namespace imaging
