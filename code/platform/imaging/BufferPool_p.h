// How Image's allocator reaches the pool of the calling thread.
#pragma once

#include <cstddef>

namespace imaging::pool {

// A kept buffer of at least `bytes` and at most twice that (a larger one would hold memory the
// picture does not use), or null. `capacity` receives its size.
void* take(std::size_t bytes, std::size_t& capacity) noexcept;
// Keeps the buffer when a scope is open on this thread; false when the caller must free it.
bool keep(void* memory, std::size_t capacity) noexcept;

} // namespace imaging::pool
