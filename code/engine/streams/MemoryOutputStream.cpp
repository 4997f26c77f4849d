/*
 * Adds a block of bytes to the end of the string.
 */
#include "engine/streams/MemoryOutputStream.h"

void MemoryOutputStream::write(const void* buffer, std::uint32_t count) {
    bytes_.append(static_cast<const char*>(buffer), count);
}
