/*
 * Forwards its calls to the OLEStream it owns, and turns a false result of open or create into an
 * IOException that names the stream. Callers therefore need not test the returned bool.
 */
#include "engine/ole/Stream.h"

#include "engine/errors/Exception.h"

Stream::Stream(std::u16string name) : name_(std::move(name)) {}

Stream::~Stream() = default;

bool Stream::create(OLEStorage& storage) {
    if (!stream_.create(storage, name_))
        throw IOException(new StringErrorDetail(u"Error creating stream [" + name_ + u"]"));
    return true;
}

OLEStream& Stream::oleStream() { return stream_; }

// A stream that does not open is reported as damage to the file, unlike a failed create, which
// carries a plain text detail.
bool Stream::open(OLEStorage& storage) {
    if (!stream_.open(storage, name_))
        throw IOException(new DamagedFileDetail(u"Error opening stream [" + name_ + u"]"));
    return true;
}

std::uint32_t Stream::read(void* buffer, std::uint32_t count) { return stream_.read(buffer, count); }

void Stream::seek(std::uint32_t position, int origin) { stream_.seek(position, origin); }

bool Stream::hasAtLeast(std::uint32_t count) { return stream_.hasAtLeast(count); }

std::uint32_t Stream::position() { return stream_.position(); }

// Tells of the input side alone: after create without open it is still false.
bool Stream::isOpen() { return stream_.hasInput(); }

void Stream::write(const void* buffer, std::uint32_t count) { stream_.write(buffer, count); }

void Stream::writeAt(const void* buffer, std::uint32_t position, std::uint32_t count) { stream_.writeAt(buffer, position, count); }
