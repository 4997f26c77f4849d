#pragma once
// The only header of the codec that includes RapidJSON. JSON is handled as
// UTF-16 text so that "\u" escapes read as the characters they name.

#include <rapidjson/encodings.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <new>

namespace qvemailtag {

// RapidJSON's own allocator returns null when memory runs out and then asserts;
// this one throws, so the failure reaches the exports' catch.
class ThrowingAllocator {
public:
    static const bool kNeedFree = true;
    void* Malloc(std::size_t size) {
        if (size == 0)
            return nullptr;
        void* p = std::malloc(size);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    void* Realloc(void* original, std::size_t, std::size_t newSize) {
        if (newSize == 0) {
            std::free(original);
            return nullptr;
        }
        void* p = std::realloc(original, newSize);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    static void Free(void* p) { std::free(p); }
};

using JsonEncoding = rapidjson::UTF16<char16_t>;
using JsonBuffer = rapidjson::GenericStringBuffer<JsonEncoding, ThrowingAllocator>;
using JsonWriter = rapidjson::Writer<JsonBuffer, JsonEncoding, JsonEncoding, ThrowingAllocator>;
using JsonReader = rapidjson::GenericReader<JsonEncoding, JsonEncoding, ThrowingAllocator>;

} // namespace qvemailtag
