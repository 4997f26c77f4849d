#include "engine/ole/OLEStream.h"

#include <algorithm>
#include <vector>

#include "engine/errors/Exception.h"
#include "engine/ole/OLEStorage.h"

using namespace olestorage;

namespace {

[[noreturn]] void fail(HRESULT hr, const char16_t* context) { throw IOException(new HRESULTErrorDetail(hr, context)); }

constexpr std::uint32_t kFirstChunk = 0xFFFFFF;
constexpr std::uint32_t kChunk = 0x10000;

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
    input_ = std::move(s);
    inputSize_ = info.size;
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
    std::uint32_t got = 0;
    if (HRESULT hr = in().read(buffer, count, &got); hr != S_OK)
        fail(hr, u"reading stream");
    if (got == 0)
        fail(0, u"reading 0 bytes from stream");
    if (outCount)
        *outCount = got;
    return got;
}

void OLEStream::write(const void* buffer, std::uint32_t count) {
    std::uint32_t written = 0;
    HRESULT hr = out().write(buffer, count, &written);
    if (hr == S_OK && written != count)
        hr = STG_E_WRITEFAULT; // a short write would leave a gap in the document
    if (hr != S_OK)
        fail(hr, u"writing stream");
}

void OLEStream::writeAt(const void* buffer, std::uint32_t position, std::uint32_t count) {
    seekOutput(position, 0);
    write(buffer, count);
}

void OLEStream::seek(std::uint32_t position, int origin) {
    if (HRESULT hr = in().seek(position, origin, nullptr); hr != S_OK)
        fail(hr, u"setting seek pointer");
}

void OLEStream::seekOutput(std::uint32_t position, int origin) {
    if (HRESULT hr = out().seek(position, origin, nullptr); hr != S_OK)
        fail(hr, u"setting seek pointer");
}

std::uint32_t OLEStream::position() {
    std::uint64_t pos = 0;
    if (HRESULT hr = in().seek(0, 1, &pos); hr != S_OK)
        fail(hr, u"getting seek pointer");
    return static_cast<std::uint32_t>(pos);
}

std::uint32_t OLEStream::outputPosition() {
    std::uint64_t pos = 0;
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
        std::uint32_t got = 0;
        if (HRESULT hr = in().read(buffer.data(), std::min(remaining, chunk), &got); hr != S_OK)
            fail(hr, u"reading stream");
        if (got == 0)
            fail(0, u"read 0 bytes");
        write(buffer.data(), got);
        remaining -= got;
        chunk = std::min<std::uint32_t>(kChunk, static_cast<std::uint32_t>(buffer.size()));
    }
    return count;
}

void OLEStream::copyRest(std::uint32_t position) {
    seek(position, 0);
    std::vector<std::uint8_t> buffer(kChunk);
    for (;;) {
        std::uint32_t got = 0;
        if (HRESULT hr = in().read(buffer.data(), kChunk, &got); hr != S_OK)
            fail(hr, u"reading stream");
        write(buffer.data(), got);
        if (got < kChunk)
            break;
    }
}

bool OLEStream::hasAtLeast(std::uint32_t count) const { return inputSize_ >= count; }
