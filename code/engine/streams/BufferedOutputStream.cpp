#include "engine/streams/BufferedOutputStream.h"

#include <cstring>

BufferedOutputStream::BufferedOutputStream(trmaengine::OutputStream* wrapped, std::uint32_t size)
    : OutputStreamDecorator(wrapped), buffer_(size > 0 ? size : 1) {}

void BufferedOutputStream::write(std::uint8_t byte) {
    if (used_ == buffer_.size())
        flush();
    buffer_[used_++] = byte;
}

void BufferedOutputStream::write(const void* buffer, std::uint32_t count) {
    if (count == 0)
        return; // an empty piece may come without any memory behind it
    if (count > buffer_.size() - used_)
        flush();
    if (count >= buffer_.size()) {
        wrapped_->write(buffer, count);
        return;
    }
    std::memcpy(buffer_.data() + used_, buffer, count);
    used_ += count;
}

void BufferedOutputStream::flush() {
    if (used_ == 0)
        return;
    // Emptied first: a failing write is not repeated by a later flush.
    const std::uint32_t n = used_;
    used_ = 0;
    wrapped_->write(buffer_.data(), n);
}

void BufferedOutputStream::close() {
    flush();
    wrapped_->close();
}
