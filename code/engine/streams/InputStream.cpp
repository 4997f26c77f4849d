/*
 * Builds bulk reading and skipping out of the single-byte read(), for streams that override
 * nothing more.
 */
#include "engine/streams/InputStream.h"

#include "engine/errors/Exception.h"

std::uint32_t InputStream::read(void* buffer, std::uint32_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        const int byte = read();
        if (byte < 0)
            break;
        out[done++] = static_cast<std::uint8_t>(byte);
    }
    return done;
}

void InputStream::seek(std::int32_t, int) { throw SeekNotSupportedException(); }

std::uint32_t InputStream::skip(std::uint32_t count) {
    std::uint8_t scratch[512];
    std::uint32_t skipped = 0;
    while (skipped < count) {
        // skip(1200) asks for 512, 512 and then 176 bytes, so the last piece takes nothing beyond
        // the request.
        const std::uint32_t piece = count - skipped < sizeof scratch ? count - skipped : sizeof scratch;
        const std::uint32_t got = read(scratch, piece);
        skipped += got;
        if (got < piece)
            break;
    }
    return skipped;
}
