#include "engine/streams/OutputStream.h"

namespace trmaengine {

void OutputStream::write(const void* buffer, std::uint32_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    for (std::uint32_t i = 0; i < count; ++i)
        write(bytes[i]);
}

} // namespace trmaengine

OutputStreamDecorator::~OutputStreamDecorator() {
    // A destructor cannot report; callers that need to know call close() themselves first.
    try {
        wrapped_->close();
    } catch (...) {
    }
}
