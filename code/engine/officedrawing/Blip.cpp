/*
 * Reads the header of a stored picture's record, remembers where its data lies, and later writes
 * the record back with the stored bytes or with the file of an optimised candidate. readHeader()
 * comes first, since it sets the type, the sizes and the opaque flag on which the other steps
 * branch. Optimising may follow and replace type, identifier and sizes; write() then sees changed_
 * and takes its data from resultFile(). One table of kinds decides the header layout for both
 * reading and writing.
 */
#include "engine/officedrawing/Blip.h"

#include <algorithm>
#include <cstring>

#include "engine/errors/Exception.h"
#include "engine/officedrawing/Blip_p.h"
#include "engine/officedrawing/DrawingIds.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/records/ExactIO.h"
#include "engine/records/LittleEndian.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/InputStream.h"
#include "engine/streams/OutputStream.h"
#include "engine/streams/StreamDecorators.h"

namespace blipkind {

namespace {
constexpr Kind kKinds[] = {
    {odraw::kBlipEMF, 0x3D4, 0, true, 0},   {odraw::kBlipWMF, 0x216, 0, true, 0},
    {odraw::kBlipPICT, 0x542, 0, true, 0},  {odraw::kBlipJPEG, 0x46A, 0x6E2, false, 2},
    {odraw::kBlipPNG, 0x6E0, 0, false, 1},  {odraw::kBlipDIB, 0x7A8, 0, false, 0},
    {odraw::kBlipTIFF, 0x6E4, 0, false, 3}, {odraw::kBlipCMYKJPEG, 0x6E2, 0x46A, false, 2},
};
} // namespace

const Kind* find(std::uint16_t type) {
    for (const Kind& k : kKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

// The base instances in the table are even, so a XOR of 1 means base plus one: 0x46B against 0x46A
// gives 1. The test for 0 matters, because instance 1 would otherwise match a kind that has no
// other base.
bool hasSecondUid(const Kind& kind, std::uint16_t instance) {
    return (instance ^ kind.baseInstance) == 1 ||
           (kind.otherBaseInstance != 0 && (instance ^ kind.otherBaseInstance) == 1);
}

} // namespace blipkind

namespace {

constexpr std::uint32_t kMetafileHeaderSize = 34;
constexpr const char16_t* kShortBlip = u"Short read getting BLIP";

} // namespace

Blip::Blip() = default;
Blip::~Blip() = default;

std::uint32_t Blip::readHeader(InputStream& stream, std::uint32_t position) {
    stream_ = &stream;
    stream.seek(static_cast<std::int32_t>(position), 0);
    std::uint8_t h[8];
    readExact(stream, h, 8, kShortBlip);
    versionInstance_ = le::u16(h);
    type_ = le::u16(h + 2);
    length_ = le::u32(h + 4);
    // Larger lengths would wrap when 8 is added below; 0xFFFFFFF7 is the last that fits.
    if (length_ > 0xFFFFFFFFu - 8) // no stream of 32-bit positions holds the record
        throw IOException(new DamagedFileDetail(kShortBlip));
    recordSizeAsRead_ = length_ + 8;

    const blipkind::Kind* kind = blipkind::find(type_);
    // 8 bytes of record header and 16 of the first identifier. With the additions below a header
    // takes 25 or 41 bytes with a tag byte, 58 or 74 with a metafile header.
    std::uint32_t header = 24;
    if (kind) {
        header += blipkind::hasSecondUid(*kind, instance()) ? 16 : 0;
        header += kind->metafile ? kMetafileHeaderSize : 1;
    }
    // Unknown kinds, and records shorter than their header, are kept as they are.
    opaque_ = !kind || length_ == 0 || std::uint64_t(length_) + 8 < header;
    if (opaque_) {
        // The whole body after the record header then counts as data, so write() copies it
        // unaltered.
        headerLength_ = 8;
    } else {
        headerLength_ = header;
        readExact(stream, uid1_.data(), 16, kShortBlip);
        if (blipkind::hasSecondUid(*kind, instance()))
            readExact(stream, uid2_.data(), 16, kShortBlip);
        if (kind->metafile) {
            metafileHeader_ = std::make_unique<MetafileHeader>();
            readExact(stream, metafileHeader_->data(), kMetafileHeaderSize, kShortBlip);
        } else {
            readExact(stream, &tag_, 1, kShortBlip);
        }
    }
    dataPosition_ = position + headerLength_;
    dataSize_ = dataSizeAsRead_ = recordSizeAsRead_ - headerLength_;
    return recordSizeAsRead_;
}

bool Blip::startsAt(std::uint32_t position) const {
    return std::uint64_t(dataPosition_) - headerLength_ == position;
}

bool Blip::matchesUid(const std::uint8_t uid[16]) const {
    return std::memcmp(hasSecondUid_ ? uid2_.data() : uid1_.data(), uid, 16) == 0;
}

// When no shape qualifies, rect keeps the value it had.
bool Blip::firstPictureShapeRect(QVIntRectangle& rect) const {
    for (const ShapeProperties* shape : shapes_) {
        if (shape->hasProperty(odraw::kPib)) {
            rect = shape->displayRect();
            return true;
        }
    }
    return false;
}

Blip::Optimised& Blip::optimised() {
    if (!optimised_)
        optimised_ = std::make_unique<Optimised>();
    return *optimised_;
}

TempFilePtr Blip::resultFile() const {
    if (!optimised_)
        return nullptr;
    // The palette flag is tested first because both flags are set when the palette candidate was
    // made from the unchanged picture.
    if (optimised_->usePalette)
        return optimised_->palette.file;
    return optimised_->useLossless ? optimised_->lossless.file : optimised_->resampled.file;
}

std::uint32_t Blip::metafileSize() const { return metafileHeader_ ? le::u32(metafileHeader_->data()) : 0; }

// This and its neighbours read the kept header bytes at offsets 0, 28 and 32. An opaque record has
// no such header and gives 0 as well.
std::uint32_t Blip::savedSize() const { return metafileHeader_ ? le::u32(metafileHeader_->data() + 28) : 0; }

std::uint8_t Blip::compression() const { return metafileHeader_ ? (*metafileHeader_)[32] : 0; }

bool Blip::isMetafile() const {
    const blipkind::Kind* kind = blipkind::find(type_);
    return kind && kind->metafile;
}

void Blip::writeHeader(trmaengine::OutputStream& out) {
    std::uint8_t h[8];
    le::put16(h, versionInstance_);
    le::put16(h + 2, type_);
    le::put32(h + 4, length_);
    out.write(h, 8);
    if (opaque_)
        return;
    out.write(uid1_.data(), 16);
    // The flag is set here and not while reading, so matchesUid() compares the first identifier
    // until a header with two has been written.
    hasSecondUid_ = blipkind::hasSecondUid(*blipkind::find(type_), instance());
    if (hasSecondUid_)
        out.write(uid2_.data(), 16);
    if (isMetafile()) {
        out.write(metafileHeader_->data(), kMetafileHeaderSize);
    } else {
        out.write(&tag_, 1);
    }
}

std::uint32_t Blip::write(FileBlipStoreEntry& entry, trmaengine::OutputStream& out, bool withData,
                          InputStream* pictureSource) {
    // A WMF record may carry bytes after its stored data; they are dropped (never added).
    const std::uint32_t saved = savedSize();
    // This must come before writeHeader(), which writes length_. With a 58-byte header, 1000 saved
    // bytes and a record of 1100, the length becomes 1050 and the entry's size 1058. A repeated
    // call gives the same values, as the size as read does not change.
    if (!changed_ && !opaque_ && type_ == odraw::kBlipWMF && saved != 0 &&
        std::uint64_t(headerLength_) + saved < recordSizeAsRead_) {
        dataSize_ = saved;
        length_ = headerLength_ + saved - 8;
        entry.setSize(headerLength_ + saved);
    }
    writeHeader(out);
    if (!withData)
        return headerLength_;
    if (changed_) {
        FileInputStream in(resultFile()->getPath());
        // The header already written promises dataSize_ bytes, so a shorter candidate file is an
        // error.
        if (copyStreamLimited(in, out, dataSize_) != dataSize_)
            throw IOException(new StringErrorDetail(kShortBlip));
    } else if (pictureSource) {
        // The source must have the same layout as the stream the header was read from, since the
        // data is taken at the same position.
        copyExact(*pictureSource, dataPosition_, dataSize_, out, kShortBlip);
    } else {
        if (!stream_)
            throw IOException(new StringErrorDetail(kShortBlip));
        // decode() closes the stream when it is done, so it is opened here before copying.
        stream_->open();
        copyExact(*stream_, dataPosition_, dataSize_, out, kShortBlip);
    }
    return length_ + 8;
}
