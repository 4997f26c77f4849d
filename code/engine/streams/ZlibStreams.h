// zlib-format inflate and deflate decorators, and the CRC-32 keeping output decorator.
#pragma once

#include <memory>

#include "engine/streams/InputStream.h"
#include "engine/streams/OutputStream.h"

// Inflates a zlib-format stream. A source that ends before the compressed data does gives what
// could be inflated, then IOException with Z_BUF_ERROR; corrupt data gives Z_DATA_ERROR.
class ZlibInputStream : public InputStreamDecorator {
public:
    explicit ZlibInputStream(InputStream* source);
    ~ZlibInputStream() override;
    using InputStream::read;
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    int read() override;
    std::uint32_t tell() override { return delivered_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::uint32_t delivered_ = 0;
};

// The output is always a complete zlib stream once the stream is closed or destroyed: nothing zlib
// still holds is lost. close() finishes the stream (and closes the target); writing after that
// throws IOException. Call close() where a failure must be seen: the destructor cannot report one.
class ZlibOutputStream : public OutputStreamDecorator {
public:
    ZlibOutputStream(trmaengine::OutputStream* target, int level = -1);
    ~ZlibOutputStream() override;
    void close() override;
    void write(std::uint8_t byte) override;
    void write(const void* buffer, std::uint32_t count) override;

private:
    void drain();
    void finish();

    struct State;
    std::unique_ptr<State> state_;
};

class CRCOutputStream : public OutputStreamDecorator {
public:
    explicit CRCOutputStream(trmaengine::OutputStream* target) : OutputStreamDecorator(target) {}
    void write(std::uint8_t byte) override;
    void write(const void* buffer, std::uint32_t count) override;
    std::uint32_t getCRC() const { return crc_; }

private:
    std::uint32_t crc_ = 0;
};
