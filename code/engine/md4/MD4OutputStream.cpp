/*
 * Single bytes take the buffer path too; an empty write skips the digest but is still forwarded.
 */
#include "engine/md4/MD4OutputStream.h"

void MD4OutputStream::write(std::uint8_t byte) { write(&byte, 1); }

void MD4OutputStream::write(const void* buffer, std::uint32_t count) {
    if (count > 0)
        digest_->update(buffer, count);
    wrapped_->write(buffer, count);
}
