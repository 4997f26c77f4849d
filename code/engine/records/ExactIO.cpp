/*
 * Reads and copies exact byte counts, turning a short source into an IOException. copyExact first
 * compares the whole range with the end of the stream, then moves it through one buffer, filled
 * piece by piece by readExact.
 */
#include "engine/records/ExactIO.h"

#include <algorithm>
#include <vector>

#include "engine/errors/Exception.h"
#include "engine/streams/InputStream.h"
#include "engine/streams/OutputStream.h"

namespace {
constexpr std::uint32_t kPiece = 0x10000;
constexpr std::uint32_t kSmallPiece = 0x400;
}

void readExact(InputStream& stream, void* buffer, std::uint32_t count, const char16_t* what) {
    if (count > 0 && stream.read(buffer, count) != count)
        throw IOException(new DamagedFileDetail(what));
}

void copyExact(InputStream& source, std::uint64_t position, std::uint32_t count,
               trmaengine::OutputStream& out, const char16_t* what) {
    source.seek(0, 2);
    if (position + count > source.tell())
        throw IOException(new DamagedFileDetail(what));
    source.seek(static_cast<std::int32_t>(position), 0);
    // Most bodies are small: they need no allocation of their own.
    std::uint8_t small[kSmallPiece];
    std::vector<std::uint8_t> large(count > kSmallPiece ? std::min(count, kPiece) : 0);
    std::uint8_t* piece = large.empty() ? small : large.data();
    while (count > 0) {
        // 150000 bytes go as 65536, 65536 and 18928. The small buffer is used only up to 1024
        // bytes, so n always fits it.
        const std::uint32_t n = std::min(count, kPiece);
        readExact(source, piece, n, what);
        out.write(piece, n);
        count -= n;
    }
}
