/*
 * Moves bytes between an input stream opened from the source storage and an output stream created
 * in the output storage; using a side that was not set up throws. The input's place is kept in
 * position_ rather than in the stream handle, so readInput seeks before it reads and the window
 * can run ahead of the caller. Small reads come from that window, while large reads and the two
 * copy methods go straight to the handle and leave the window as it was. The output's place is the
 * handle's own seek pointer.
 */
#include "engine/ole/OLEStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/errors/Exception.h"
#include "engine/ole/OLEStorage.h"

using namespace olestorage;

namespace {

[[noreturn]] void fail(HRESULT hr, const char16_t* context) { throw IOException(new HRESULTErrorDetail(hr, context)); }

constexpr std::uint32_t kFirstChunk = 0xFFFFFF;
constexpr std::uint32_t kChunk = 0x10000;
constexpr std::uint32_t kWindow = 0x10000;

} // namespace

OLEStream::OLEStream() = default;
OLEStream::~OLEStream() = default;

Stream& OLEStream::in() {
    if (!input_)
        throw IOException(new StringErrorDetail(u"Invalid read stream handle"));
    return *input_;
}

Stream& OLEStream::out() {
    if (!output_)
        throw IOException(new StringErrorDetail(u"Invalid write stream handle"));
    return *output_;
}

bool OLEStream::open(OLEStorage& storage, const std::u16string& name) {
    StreamPtr s;
    if (storage.inputStorage().openStream(name, STGM_READ | STGM_SHARE_EXCLUSIVE, s) != S_OK)
        return false;
    StatInfo info;
    if (s->stat(info) != S_OK)
        return false;
    // Nothing is replaced until both calls have succeeded, so a failed open keeps an earlier input
    // usable. The zero window size matters on a reopen: bytes of the former stream would otherwise
    // be served for the new one.
    input_ = std::move(s);
    inputSize_ = info.size;
    position_ = 0;
    windowStart_ = 0;
    windowSize_ = 0;
    return true;
}

bool OLEStream::create(OLEStorage& storage, const std::u16string& name) {
    StreamPtr s;
    if (storage.outputStorage().createStream(name, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, s) != S_OK)
        return false;
    output_ = std::move(s);
    return true;
}

std::uint32_t OLEStream::read(void* buffer, std::uint32_t count, std::uint32_t* outCount) {
    if (outCount)
        *outCount = 0;
    if (count == 0)
        return 0;
    in();
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t got = 0;
    // A request this large goes straight into the caller's buffer, since the window could not hold
    // more than it asks for.
    if (count >= kWindow) {
        got = readInput(position_, out, count);
    } else {
        // At most two windows: the rest of this one and the start of the next.
        while (got < count) {
            const std::uint64_t at = position_ + got;
            if ((at < windowStart_ || at >= windowStart_ + windowSize_) && !fillWindow(at))
                break;
            // With the window at 0 and a read of 8 bytes at 65533, the first pass copies 3 bytes;
            // the second refills the window at 65536 and copies 5.
            const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count - got, windowStart_ + windowSize_ - at));
            std::memcpy(out + got, window_.data() + (at - windowStart_), n);
            got += n;
        }
    }
    if (got == 0) // past the end: a length or offset in the file that the stream does not hold
        throw IOException(new DamagedFileDetail(new HRESULTErrorDetail(0, u"reading 0 bytes from stream")));
    position_ += got;
    if (outCount)
        *outCount = got;
    return got;
}

std::uint32_t OLEStream::readInput(std::uint64_t position, void* buffer, std::uint32_t count) {
    // The handle may stand ahead of position_ after a window fill, hence the seek. Neither
    // position_ nor the window changes here; callers advance position_ themselves.
    if (HRESULT hr = in().seek(static_cast<std::int64_t>(position), 0, nullptr); hr != S_OK)
        fail(hr, u"setting seek pointer");
    std::uint32_t got = 0;
    if (HRESULT hr = in().read(buffer, count, &got); hr != S_OK)
        fail(hr, u"reading stream");
    return got;
}

bool OLEStream::fillWindow(std::uint64_t position) {
    if (window_.empty())
        window_.resize(kWindow);
    windowStart_ = position;
    windowSize_ = position < inputSize_ ? readInput(position, window_.data(), kWindow) : 0;
    return windowSize_ > 0;
}

void OLEStream::write(const void* buffer, std::uint32_t count) {
    std::uint32_t written = 0;
    HRESULT hr = out().write(buffer, count, &written);
    if (hr == S_OK && written != count)
        hr = STG_E_WRITEFAULT; // a short write would leave a gap in the document
    if (hr != S_OK)
        fail(hr, u"writing stream");
}

void OLEStream::setOutputSize(std::uint32_t size) {
    if (HRESULT hr = out().setSize(size); hr != S_OK)
        fail(hr, u"setting stream size");
}

void OLEStream::writeAt(const void* buffer, std::uint32_t position, std::uint32_t count) {
    seekOutput(position, 0);
    write(buffer, count);
}

void OLEStream::seek(std::uint32_t position, int origin) {
    in();
    // The sum is not checked against the size: a position past the end is accepted here, and
    // read() throws when it finds nothing there.
    const std::uint64_t base = origin == 1 ? position_ : origin == 2 ? inputSize_ : 0;
    position_ = base + position;
}

void OLEStream::seekOutput(std::uint32_t position, int origin) {
    if (HRESULT hr = out().seek(position, origin, nullptr); hr != S_OK)
        fail(hr, u"setting seek pointer");
}

std::uint32_t OLEStream::position() {
    in();
    return static_cast<std::uint32_t>(position_);
}

std::uint32_t OLEStream::outputPosition() {
    std::uint64_t pos = 0;
    // Seeking by 0 from the current place moves nothing and reports the pointer.
    if (HRESULT hr = out().seek(0, 1, &pos); hr != S_OK)
        fail(hr, u"getting seek pointer");
    return static_cast<std::uint32_t>(pos);
}

std::uint32_t OLEStream::copyRange(std::uint32_t position, std::uint32_t count) {
    if (count == 0)
        return 0;
    seek(position, 0);
    std::vector<std::uint8_t> buffer(std::min(count, kFirstChunk));
    std::uint32_t chunk = static_cast<std::uint32_t>(buffer.size());
    std::uint32_t remaining = count;
    while (remaining > 0) {
        // For a count of 20,000,000 the first read asks for 16,777,215 bytes and later ones for at
        // most 65,536. If the input runs out early this throws, with the bytes copied so far
        // already in the output.
        const std::uint32_t got = readInput(position_, buffer.data(), std::min(remaining, chunk));
        if (got == 0)
            fail(0, u"read 0 bytes");
        write(buffer.data(), got);
        position_ += got;
        remaining -= got;
        chunk = std::min<std::uint32_t>(kChunk, static_cast<std::uint32_t>(buffer.size()));
    }
    return count;
}

void OLEStream::copyRest(std::uint32_t position) {
    seek(position, 0);
    std::vector<std::uint8_t> buffer(kChunk);
    for (;;) {
        const std::uint32_t got = readInput(position_, buffer.data(), kChunk);
        write(buffer.data(), got);
        position_ += got;
        // A short read is taken as the end. 131,072 bytes copied from 0 need two full reads and a
        // third of 0 bytes, which ends the loop.
        if (got < kChunk)
            break;
    }
}

bool OLEStream::hasAtLeast(std::uint32_t count) const { return inputSize_ >= count; }
