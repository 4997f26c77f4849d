// The engine's byte input stream. Sizes, counts and positions are 32-bit (as the document formats
// it reads). read(buffer, count) returns fewer bytes only at the end of data; read() gives -1 there.
#pragma once

#include <cstdint>

class InputStream {
public:
    virtual ~InputStream() = default;
    virtual void close() {}
    virtual void open() {}
    // Base: one read() per byte, stopping early at the end of data.
    virtual std::uint32_t read(void* buffer, std::uint32_t count);
    virtual int read() = 0;
    // origin 0 from the start, 1 from the current position, 2 from the end.
    // Base: throws SeekNotSupportedException.
    virtual void seek(std::int32_t offset, int origin);
    // Base: reads and discards in pieces of at most 512 bytes; stops at the first short piece.
    virtual std::uint32_t skip(std::uint32_t count);
    virtual std::uint32_t tell() = 0;
};

// Passes read, seek and tell to a wrapped stream it does not own; close and open do nothing.
class InputStreamDecorator : public InputStream {
public:
    explicit InputStreamDecorator(InputStream* wrapped) : wrapped_(wrapped) {}
    using InputStream::read;
    std::uint32_t read(void* buffer, std::uint32_t count) override { return wrapped_->read(buffer, count); }
    int read() override { return wrapped_->read(); }
    void seek(std::int32_t offset, int origin) override { wrapped_->seek(offset, origin); }
    std::uint32_t tell() override { return wrapped_->tell(); }

protected:
    InputStream* wrapped_;
};
