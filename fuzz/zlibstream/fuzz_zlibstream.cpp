// Inflates arbitrary bytes through the stream decorators the binary Office readers stack on top
// of each other: a limit, a refusal of an early end, and zlib. Must end in data or IOException.
#include <cstddef>
#include <cstdint>

#include "engine/errors/Exception.h"
#include "engine/streams/MemoryInputStream.h"
#include "engine/streams/StreamDecorators.h"
#include "engine/streams/ZlibStreams.h"
#include "support/NullOutputStream.h"

using fuzzfakes::NullOutputStream;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // The first byte picks how much of the input the limit lets through and the read size.
    const std::uint32_t limit = static_cast<std::uint32_t>((size - 1) * data[0] / 255);
    MemoryInputStream memory(data + 1, static_cast<std::uint32_t>(size - 1));
    LimitedInputStream limited(&memory, limit);
    try {
        ZlibInputStream zlib(&limited);
        NullOutputStream sink;
        // A size cap, as every reader of outside data keeps one.
        copyStreamLimited(zlib, sink, 64u << 20);
        zlib.read();
        zlib.skip(data[0]);
    } catch (const IOException&) {
    }
    try {
        MemoryInputStream again(data + 1, static_cast<std::uint32_t>(size - 1));
        NoEOFInputStream strict(&again);
        ZlibInputStream zlib(&strict);
        std::uint8_t buffer[97];
        while (zlib.read(buffer, sizeof buffer) > 0) {
        }
    } catch (const IOException&) {
    }
    return 0;
}
