// The engine's byte output stream.
#pragma once

#include <cstdint>

namespace trmaengine {

class OutputStream {
public:
    virtual ~OutputStream() = default;
    virtual void close() {}
    virtual void write(std::uint8_t byte) = 0;
    // Base: write(byte) for each byte.
    virtual void write(const void* buffer, std::uint32_t count);
};

} // namespace trmaengine

// Passes writes and close to a wrapped stream it does not own; its destructor closes the wrapped
// stream (without deleting it), so a chain of decorators is closed from the outside in.
class OutputStreamDecorator : public trmaengine::OutputStream {
public:
    explicit OutputStreamDecorator(trmaengine::OutputStream* wrapped) : wrapped_(wrapped) {}
    ~OutputStreamDecorator() override;
    void close() override { wrapped_->close(); }
    using trmaengine::OutputStream::write;
    void write(std::uint8_t byte) override { wrapped_->write(byte); }
    void write(const void* buffer, std::uint32_t count) override { wrapped_->write(buffer, count); }

protected:
    trmaengine::OutputStream* wrapped_;
};
