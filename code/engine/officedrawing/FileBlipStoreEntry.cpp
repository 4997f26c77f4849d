/*
 * Holds a picture store entry as its raw 36 bytes and reads or changes single fields in place, so
 * bytes that no setter touches are written back as they were read. The BLIP type is kept beside
 * the body, because it goes into the record header and not only into the body. Writing in place
 * relies on the position noted by an earlier read.
 */
#include "engine/officedrawing/FileBlipStoreEntry.h"

#include <cstring>

#include "engine/errors/Exception.h"
#include "engine/officedrawing/DrawingIds.h"
#include "engine/ole/OLEStream.h"
#include "engine/records/ExactIO.h"
#include "engine/records/LittleEndian.h"
#include "engine/streams/InputStream.h"
#include "engine/streams/OutputStream.h"

namespace {
// Byte offsets of 32-bit little-endian fields within the body.
constexpr std::size_t kSize = 20;
constexpr std::size_t kRefCount = 24;
constexpr std::size_t kDelay = 28;
} // namespace

void FileBlipStoreEntry::read(InputStream& stream) {
    // Taken before the read, which moves the stream past the body.
    bodyPosition_ = stream.tell();
    readExact(stream, body_.data(), kBodySize, u"Short read getting FBSE");
}

void FileBlipStoreEntry::readAt(InputStream& stream, std::uint32_t position) {
    stream.seek(static_cast<std::int32_t>(position), 0);
    read(stream);
}

std::uint32_t FileBlipStoreEntry::write(trmaengine::OutputStream& out) const {
    out.write(body_.data(), kBodySize);
    return kBodySize;
}

void FileBlipStoreEntry::writeInPlace(OLEStream& out) const {
    // The header lies in the 8 bytes before the body; with a smaller position, such as the 0 of an
    // entry not yet read, the unsigned subtraction below would wrap.
    if (bodyPosition_ < 8)
        throw IOException(new DamagedFileDetail(u"FBSE without a header"));
    std::uint8_t header[8];
    putHeader(header, kBodySize);
    out.writeAt(header, bodyPosition_ - 8, sizeof header);
    out.writeAt(body_.data(), bodyPosition_, kBodySize);
}

void FileBlipStoreEntry::putHeader(std::uint8_t* header, std::uint32_t length) const {
    // The version fills the low 4 bits and the type the 12 above: PNG, type 6, gives 2 | 0x60 =
    // 0x62.
    le::put16(header, static_cast<std::uint16_t>(2 | (blipType_ << 4)));
    le::put16(header + 2, odraw::kFBSE);
    le::put32(header + 4, length);
}

bool FileBlipStoreEntry::isInUse() const {
    return body_[0] != 0 && body_[1] != 0 && le::u32(body_.data() + kRefCount) != 0 &&
           getDelayOffset() != kNoDelay;
}

std::uint32_t FileBlipStoreEntry::getSize() const {
    return le::u32(body_.data() + kSize);
}

void FileBlipStoreEntry::setSize(std::uint32_t size) {
    le::put32(body_.data() + kSize, size);
}

std::uint32_t FileBlipStoreEntry::getDelayOffset() const {
    return le::u32(body_.data() + kDelay);
}

void FileBlipStoreEntry::setDelayOffset(std::uint32_t offset) {
    le::put32(body_.data() + kDelay, offset);
}

void FileBlipStoreEntry::setUid(const std::uint8_t uid[16]) {
    std::memcpy(body_.data() + 2, uid, 16);
}

void FileBlipStoreEntry::setBlipType(std::uint8_t type) {
    // All three change together so that the header from putHeader agrees with the body;
    // setKeptBlipType changes the header's type alone.
    body_[0] = type;
    body_[1] = type;
    blipType_ = type;
}
