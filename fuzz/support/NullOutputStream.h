// An output stream that drops what it is given: the fuzz targets run the writers into it.
#pragma once

#include <cstdint>

#include "engine/streams/OutputStream.h"

namespace fuzzfakes {

class NullOutputStream : public trmaengine::OutputStream {
public:
    using trmaengine::OutputStream::write;
    void write(std::uint8_t) override {}
    void write(const void*, std::uint32_t) override {}
};

} // namespace fuzzfakes
