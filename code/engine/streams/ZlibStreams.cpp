#include "engine/streams/ZlibStreams.h"

#include <zlib.h>

#include "engine/errors/Exception.h"
#include "platform/os/Text.h"

namespace {

constexpr std::uint32_t kBufferSize = 8192;

[[noreturn]] void throwZlib(int result, const z_stream& stream) {
    throw IOException(
        new ZlibErrorDetail(result, stream.msg ? os::utf8ToUtf16Lenient(stream.msg) : std::u16string()));
}

} // namespace

struct ZlibInputStream::State {
    z_stream stream{};
    std::uint8_t input[kBufferSize];
    bool sourceExhausted = false;
    int lastResult = Z_OK;
};

ZlibInputStream::ZlibInputStream(InputStream* source) : InputStreamDecorator(source), state_(new State) {
    const int result = inflateInit(&state_->stream);
    if (result != Z_OK)
        throwZlib(result, state_->stream);
}

ZlibInputStream::~ZlibInputStream() { inflateEnd(&state_->stream); }

std::uint32_t ZlibInputStream::read(void* buffer, std::uint32_t count) {
    State& s = *state_;
    if (s.lastResult == Z_STREAM_END)
        return 0;
    if (s.lastResult == Z_DATA_ERROR || s.lastResult == Z_ERRNO)
        throwZlib(s.lastResult, s.stream);
    if (count == 0)
        return 0;
    s.stream.next_out = static_cast<Bytef*>(buffer);
    s.stream.avail_out = count;
    while (s.stream.avail_out > 0) {
        if (s.stream.avail_in == 0 && !s.sourceExhausted) {
            const std::uint32_t got = wrapped_->read(s.input, kBufferSize);
            if (got == 0) {
                s.sourceExhausted = true;
            } else {
                s.stream.next_in = s.input;
                s.stream.avail_in = got;
            }
        }
        // Also run once the source is exhausted: zlib may still hold output, and a source that
        // ends early must come out as Z_BUF_ERROR rather than as a quiet end of data.
        s.lastResult = inflate(&s.stream, Z_NO_FLUSH);
        if (s.lastResult != Z_OK)
            break;
    }
    const std::uint32_t produced = count - s.stream.avail_out;
    if (s.lastResult == Z_BUF_ERROR && produced > 0)
        s.lastResult = Z_OK; // truncated source: hand out what came; the next read fails
    if (s.lastResult != Z_OK && s.lastResult != Z_STREAM_END)
        throwZlib(s.lastResult, s.stream);
    delivered_ += produced;
    return produced;
}

int ZlibInputStream::read() {
    std::uint8_t byte;
    return read(&byte, 1) == 1 ? byte : -1;
}

struct ZlibOutputStream::State {
    z_stream stream{};
    std::uint8_t output[kBufferSize];
    bool finished = false;
};

ZlibOutputStream::ZlibOutputStream(trmaengine::OutputStream* target, int level)
    : OutputStreamDecorator(target), state_(new State) {
    const int result = deflateInit(&state_->stream, level);
    if (result != Z_OK)
        throwZlib(result, state_->stream);
    state_->stream.next_out = state_->output;
    state_->stream.avail_out = kBufferSize;
}

ZlibOutputStream::~ZlibOutputStream() {
    // Finishing here keeps a stream that nobody closed complete; failures cannot be reported
    // from a destructor, which is why writers that must know call close().
    try {
        finish();
    } catch (...) {
    }
    deflateEnd(&state_->stream);
}

void ZlibOutputStream::write(std::uint8_t byte) { write(&byte, 1); }

void ZlibOutputStream::write(const void* buffer, std::uint32_t count) {
    State& s = *state_;
    s.stream.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
    s.stream.avail_in = count;
    while (s.stream.avail_in > 0) {
        if (s.stream.avail_out == 0)
            drain();
        // After the end of the stream zlib refuses more input (Z_BUF_ERROR), which is reported.
        const int result = deflate(&s.stream, Z_NO_FLUSH);
        if (result != Z_OK)
            throwZlib(result, s.stream);
    }
}

void ZlibOutputStream::close() {
    finish();
    wrapped_->close();
}

void ZlibOutputStream::drain() {
    State& s = *state_;
    const std::uint32_t pending = kBufferSize - s.stream.avail_out;
    // Mark the buffer free before writing: a target that fails must not get the bytes twice.
    s.stream.next_out = s.output;
    s.stream.avail_out = kBufferSize;
    if (pending > 0)
        wrapped_->write(s.output, pending);
}

void ZlibOutputStream::finish() {
    State& s = *state_;
    if (s.finished)
        return;
    s.finished = true; // a failed finish is reported once and not retried at destruction
    s.stream.next_in = nullptr;
    s.stream.avail_in = 0;
    for (;;) {
        const int result = deflate(&s.stream, Z_FINISH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            throwZlib(result, s.stream);
        drain();
        if (result == Z_STREAM_END)
            return;
    }
}

void CRCOutputStream::write(std::uint8_t byte) { write(&byte, 1); }

void CRCOutputStream::write(const void* buffer, std::uint32_t count) {
    // crc32 with no data would return its initial value, so an empty write must not reach it.
    if (count > 0)
        crc_ = static_cast<std::uint32_t>(crc32(crc_, static_cast<const Bytef*>(buffer), count));
    wrapped_->write(buffer, count);
}
