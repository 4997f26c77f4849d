// Reading a fixed-size field of a binary Office stream: all of it or a failure.
#pragma once

#include <cstdint>

#include "engine/errors/Exception.h"
#include "engine/streams/InputStream.h"

// Reads exactly count bytes; fewer throw IOException whose detail is `what` (a stream that fails
// by itself at its end, such as an OLE stream, throws its own IOException first).
inline void readExact(InputStream& stream, void* buffer, std::uint32_t count, const char16_t* what) {
    if (count > 0 && stream.read(buffer, count) != count)
        throw IOException(new StringErrorDetail(what));
}
