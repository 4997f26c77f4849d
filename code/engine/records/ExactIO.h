// Fixed-size fields and bodies of the binary Office streams: all of them or a failure.
#pragma once

#include <cstdint>

class InputStream;
namespace trmaengine {
class OutputStream;
}

// Reads exactly count bytes; fewer throw IOException whose detail is `what` (a stream that fails
// by itself at its end, such as an OLE stream, throws its own IOException first).
void readExact(InputStream& stream, void* buffer, std::uint32_t count, const char16_t* what);
// Copies count bytes from position on, in pieces of at most 64 KiB. A source that does not hold
// them all throws IOException (detail `what`) before anything is written.
void copyExact(InputStream& source, std::uint64_t position, std::uint32_t count,
               trmaengine::OutputStream& out, const char16_t* what);
