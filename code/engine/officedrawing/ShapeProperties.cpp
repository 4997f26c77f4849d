/*
 * Reads a shape's property table into memory, lets it be queried and edited there, and puts the
 * result back into the record list. The constructor reads the table first, then the records behind
 * it for the anchor, and the FSP last. Edits keep the entry list, the running table length and the
 * FOPT's instance in step, while the FOPT's own length stays as read until writeBack, which needs
 * the difference to resize the enclosing containers. Flattening an OLE shape also changes the FSP,
 * directly and without waiting for writeBack.
 */
#include "engine/officedrawing/ShapeProperties.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/errors/Exception.h"
#include "engine/officedrawing/DrawingExceptions.h"
#include "engine/officedrawing/DrawingIds.h"
#include "engine/officedrawing/IClientAnchorReader.h"
#include "engine/records/ExactIO.h"
#include "engine/records/LittleEndian.h"
#include "engine/records/RecordList.h"
#include "engine/streams/InputStream.h"

namespace {

// An entry is a 2-byte word followed by a 4-byte value.
constexpr std::uint32_t kEntrySize = 6;
constexpr std::uint32_t kDataPiece = 0x10000;

// Converting a double outside the int32 range is undefined behaviour, so it is clamped first; NaN
// would pass through the clamp and is turned into 0.
std::int32_t clampedInt(double v) {
    if (std::isnan(v))
        return 0;
    return static_cast<std::int32_t>(std::clamp(v, double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}

// 2.5 becomes 3 and -2.5 becomes -3.
std::int32_t roundHalfAway(double v) {
    return clampedInt(std::round(v));
}

// Shapes turned by a quarter turn are shown with their anchor's width and height swapped.
void applyRotation(QVIntRectangle& r, double degrees) {
    // The lower bounds are included and the upper ones not: 45 swaps, 135 does not. The swap
    // exchanges x and y, so (10, 20, 110, 70), 100 by 50, becomes (20, 10, 70, 110), 50 by 100.
    if ((45 <= degrees && degrees < 135) || (225 <= degrees && degrees < 315))
        r = QVIntRectangle(r.top, r.left, r.bottom, r.right);
}

bool tryReadHeader(InputStream& stream, Record& header) {
    try {
        header.readHeader(stream);
        return true;
    } catch (const Exception&) {
        return false; // the end of the stream: nothing follows the table
    }
}

QVIntRectangle readRectangle(InputStream& stream) {
    std::uint8_t b[16];
    readExact(stream, b, 16, u"Short read getting ChildAnchor");
    return QVIntRectangle(le::i32(b), le::i32(b + 4), le::i32(b + 8), le::i32(b + 12));
}

} // namespace

std::uint16_t ShapeProperties::Property::id() const {
    return word & odraw::kPropertyIdMask;
}

bool ShapeProperties::Property::isComplex() const {
    return (word & odraw::kComplexFlag) != 0;
}

ShapeProperties::ShapeProperties(InputStream& stream, Record& fopt, Record* fsp, std::int32_t defaultWidth,
                                 std::int32_t defaultHeight, double scaleX, double scaleY,
                                 IClientAnchorReader* anchorReader)
    : anchor_(0, 0, defaultWidth, defaultHeight), tableLength_(fopt.length()), fopt_(&fopt), fsp_(fsp),
      scaleX_(scaleX), scaleY_(scaleY) {
    readTable(stream);
    // Must follow readTable, because the anchor is turned by the rotation found in the table.
    readNeighbours(stream, anchorReader);
    // Without an FSP of at least 8 bytes the shape id and flags stay 0.
    if (fsp_ && fsp_->length() >= sizeof fspBody_) {
        stream.seek(static_cast<std::int32_t>(fsp_->bodyPosition()), 0);
        readExact(stream, fspBody_, sizeof fspBody_, u"Short read getting FSP");
        shapeId_ = le::i32(fspBody_);
        shapeFlags_ = le::u32(fspBody_ + 4);
    }
}

ShapeProperties::~ShapeProperties() = default;

void ShapeProperties::readTable(InputStream& stream) {
    stream.seek(static_cast<std::int32_t>(fopt_->bodyPosition()), 0);
    // Signed and 64 bits wide, so that a subtraction too many shows as a negative number instead
    // of wrapping.
    std::int64_t remaining = fopt_->length();
    bool pibSeen = false;
    // The choice depends on what was accepted so far: a pib entry whose own complex data overruns
    // does not count as seen yet.
    auto overrun = [&] {
        if (pibSeen)
            throw PropertySizeException(new DamagedFileDetail(u"Container length overrun"));
        throw BadPropertyRecordException();
    };
    // Complex data lies after all the entries, yet its size is deducted as its entry is read, so
    // the loop ends where the entries end. With a length of 20, a complex entry with 8 bytes of
    // data leaves 20 - 6 - 8 = 6, one more entry leaves 0, and the 8 data bytes are still to be
    // read.
    while (remaining > 0) {
        remaining -= kEntrySize;
        if (remaining < 0)
            overrun();
        std::uint8_t e[kEntrySize];
        readExact(stream, e, kEntrySize, u"Short read getting property table");
        Property p;
        p.word = le::u16(e);
        p.value = le::u32(e + 2);
        if (p.isComplex()) {
            // Complex data must lie inside the table.
            if (p.value > remaining)
                overrun();
            remaining -= p.value;
        }
        // For example 0xFFA60000 is -90 as signed 16.16, which becomes 270. If the id occurs
        // twice, the later entry decides.
        if (p.id() == odraw::kRotation) {
            // 16.16 degrees, negative ones counted the other way round (-90 is 270).
            rotation_ = std::fmod(static_cast<std::int32_t>(p.value) / 65536.0, 360.0);
            if (rotation_ < 0)
                rotation_ += 360.0;
        }
        pibSeen = pibSeen || p.id() == odraw::kPib;
        properties_.push_back(std::move(p));
    }
    // The stream now stands at the first data byte, and the blocks follow in the order of their
    // entries.
    for (Property& p : properties_) {
        if (!p.isComplex())
            continue;
        // Read in pieces: the data grows only as far as the stream really holds it.
        for (std::uint32_t left = p.value; left > 0;) {
            // A value of 150000 is read as 65536, 65536 and 18928 bytes, so a false huge size
            // fails on a short stream before much memory is taken.
            const std::uint32_t n = std::min(left, kDataPiece);
            const std::size_t at = p.data.size();
            p.data.resize(at + n);
            readExact(stream, p.data.data() + at, n, u"Short read getting property table");
            left -= n;
        }
    }
}

void ShapeProperties::readNeighbours(InputStream& stream, IClientAnchorReader* reader) {
    // Such an end cannot be expressed as a 32-bit stream position, so the shape keeps its default
    // anchor.
    if (fopt_->bodyEnd() > 0xFFFFFFFFu)
        return;
    stream.seek(static_cast<std::int32_t>(fopt_->bodyEnd()), 0);
    // The neighbours are read from the stream by position, not looked up in the record list.
    Record next;
    if (!tryReadHeader(stream, next))
        return;
    if (next.type() == odraw::kSecondaryFOPT) {
        stream.seek(static_cast<std::int32_t>(next.bodyEnd()), 0);
        if (!tryReadHeader(stream, next))
            return;
    }
    if (next.type() == odraw::kTertiaryFOPT) {
        std::int64_t remaining = next.length();
        // A remainder of fewer than 6 bytes is ignored. Deducting complex data may take the count
        // below zero, which simply ends the loop: unlike in the primary table, an overrun here is
        // no error.
        while (remaining >= kEntrySize) {
            std::uint8_t e[kEntrySize];
            readExact(stream, e, kEntrySize, u"Short read getting property table");
            remaining -= kEntrySize;
            if ((le::u16(e) & odraw::kPropertyIdMask) == odraw::kMetroBlob)
                metroBlob_ = true;
            if (le::u16(e) & odraw::kComplexFlag)
                remaining -= le::u32(e + 2); // complex data follows the entries
        }
        // The loop stops ahead of any complex data, so the next header has to be found by seeking.
        stream.seek(static_cast<std::int32_t>(next.bodyEnd()), 0);
        if (!tryReadHeader(stream, next))
            return;
    }
    if (!reader)
        return;
    if (next.type() == odraw::kClientAnchor && next.length() >= reader->anchorSize()) {
        // The reader gets 0 as the shape id, because the FSP has not been read at this point. The
        // host is told of the rectangle after rotation.
        anchor_ = reader->read(stream, 0);
        applyRotation(anchor_, rotation_);
        reader->clientAnchorPlaced(anchor_);
    } else if (next.type() == odraw::kChildAnchor) {
        // A rectangle supplied by the host is used as it stands, without applying the rotation;
        // the record's own 16 bytes are turned like a ClientAnchor.
        if (auto rect = reader->childAnchorRect()) {
            anchor_ = *rect;
        } else if (next.length() >= 16) {
            anchor_ = readRectangle(stream);
            applyRotation(anchor_, rotation_);
        }
    }
}

// A table may hold an id more than once; lookups, changes and removals through here act on the
// first.
std::vector<ShapeProperties::Property>::iterator ShapeProperties::findFirst(std::uint16_t id) {
    return std::find_if(properties_.begin(), properties_.end(),
                        [id](const Property& p) { return p.id() == id; });
}

std::vector<ShapeProperties::Property>::const_iterator ShapeProperties::findFirst(std::uint16_t id) const {
    return std::find_if(properties_.begin(), properties_.end(),
                        [id](const Property& p) { return p.id() == id; });
}

std::int32_t ShapeProperties::blipIndex() const {
    // A pib wins over a picture fill wherever it stands in the table, even when its value is 0.
    auto pib = findFirst(odraw::kPib);
    if (pib != properties_.end())
        return static_cast<std::int32_t>(pib->value);
    bool pictureFill = false;
    // Order matters: a fillBlip met before the picture fillType is ignored.
    for (const Property& p : properties_) {
        if (p.id() == odraw::kFillType && p.value == odraw::kFillTypePicture)
            pictureFill = true;
        else if (p.id() == odraw::kFillBlip && pictureFill)
            return static_cast<std::int32_t>(p.value);
    }
    return -1;
}

QVIntRectangle ShapeProperties::displayRect() const {
    // Each edge is scaled and rounded by itself, so the width can differ from the rounded scaled
    // width: edges 1 and 4 at 0.5 give 1 and 2, a width of 1, though 3 * 0.5 would round to 2.
    return QVIntRectangle(roundHalfAway(anchor_.left * scaleX_), roundHalfAway(anchor_.top * scaleY_),
                          roundHalfAway(anchor_.right * scaleX_), roundHalfAway(anchor_.bottom * scaleY_));
}

void ShapeProperties::setAnchor(std::int32_t left, std::int32_t top, std::int32_t right,
                                std::int32_t bottom) {
    anchor_ = QVIntRectangle(left, top, right, bottom);
}

ShapeProperties::Crop ShapeProperties::getCrop() const {
    Crop crop;
    // A side without an entry stays 0, while an entry holding 0 still sets present.
    auto take = [&](std::uint16_t id, std::int32_t& side) {
        auto it = findFirst(id);
        if (it != properties_.end()) {
            side = static_cast<std::int32_t>(it->value);
            crop.present = true;
        }
    };
    take(odraw::kCropFromLeft, crop.left);
    take(odraw::kCropFromTop, crop.top);
    take(odraw::kCropFromRight, crop.right);
    take(odraw::kCropFromBottom, crop.bottom);
    return crop;
}

void ShapeProperties::setCrop(double left, double top, double right, double bottom) {
    setFraction(odraw::kCropFromLeft, left);
    setFraction(odraw::kCropFromTop, top);
    setFraction(odraw::kCropFromRight, right);
    setFraction(odraw::kCropFromBottom, bottom);
}

void ShapeProperties::setFraction(std::uint16_t id, double x) {
    // 0.25 becomes 16384; -0.1 becomes -6553, stored as its two's complement bits.
    const auto value = static_cast<std::uint32_t>(clampedInt(std::trunc(x * 65536.0)));
    auto it = findFirst(id);
    if (it != properties_.end()) {
        it->value = value;
        changed_ = true;
    } else if (x != 0) {
        insertProperty(id, value);
    }
}

void ShapeProperties::insertProperty(std::uint16_t word, std::uint32_t value) {
    const std::uint16_t id = word & odraw::kPropertyIdMask;
    // The entry goes before the first larger id: 0x0101 put into a table of 0x0004 and 0x0104
    // lands between them. An equal id already there stays in front, and so remains the one that
    // lookups find.
    auto at =
        std::find_if(properties_.begin(), properties_.end(), [id](const Property& p) { return p.id() > id; });
    properties_.insert(at, Property{word, value, {}});
    // The instance is changed at once but the FOPT's length is not: tableLength_ runs ahead of it
    // until writeBack takes the difference. The 6 bytes added suffice because the new entry
    // carries no data.
    fopt_->setInstance(static_cast<std::uint16_t>(fopt_->instance() + 1));
    tableLength_ += kEntrySize;
    changed_ = true;
}

void ShapeProperties::removeProperty(std::uint16_t id) {
    auto it = findFirst(id);
    if (it == properties_.end())
        return;
    // Must come before the erase, since it needs the size of the entry's data.
    tableLength_ -= kEntrySize + static_cast<std::uint32_t>(it->data.size());
    properties_.erase(it);
    fopt_->setInstance(static_cast<std::uint16_t>(fopt_->instance() - 1));
    changed_ = true;
}

bool ShapeProperties::hasProperty(std::uint16_t id) const {
    return findFirst(id) != properties_.end();
}

std::optional<std::uint32_t> ShapeProperties::propertyValue(std::uint16_t id) const {
    const auto it = findFirst(id);
    if (it == properties_.end())
        return std::nullopt;
    return it->value;
}

bool ShapeProperties::sharesPictureWith(const ShapeProperties& other) const {
    auto mine = findFirst(odraw::kPib);
    return mine != properties_.end() && other.hasPropertyValue(odraw::kPib, mine->value);
}

bool ShapeProperties::hasTransparentColour() const {
    return hasProperty(odraw::kPictureTransparent);
}

bool ShapeProperties::hasFixedAspectPictureFill() const {
    return hasPropertyValue(odraw::kFillType, odraw::kFillTypePicture) &&
           hasPropertyValue(odraw::kFillDztype, odraw::kFillDztypeFixedAspect);
}

// Call it after reading and before any edit, or added properties would pass as original ones. The
// ids are sorted for the binary search in dropAddedCropProperty; with no ids recorded, that method
// takes every property for an added one.
void ShapeProperties::recordInitialProperties() {
    initialIds_.clear();
    for (const Property& p : properties_)
        initialIds_.push_back(p.id());
    std::sort(initialIds_.begin(), initialIds_.end());
}

void ShapeProperties::dropAddedCropProperty() {
    if (!changed_)
        return;
    for (std::size_t i = 0; i < properties_.size();) {
        const std::uint16_t id = properties_[i].id();
        if (std::binary_search(initialIds_.begin(), initialIds_.end(), id)) {
            // The index moves on only past a kept entry; after a removal the next entry has slid
            // into the same place.
            ++i;
            continue;
        }
        if (id < odraw::kCropFromTop || id > odraw::kCropFromRight) {
            const std::string pid = std::to_string(id);
            throw Exception(new StringErrorDetail(u"A property that was not in the original file has been "
                                                  u"unexpectedly added to the optimized file (pid=" +
                                                  std::u16string(pid.begin(), pid.end()) + u")."));
        }
        removeProperty(id);
    }
}

void ShapeProperties::flattenOleShape() {
    removeProperty(odraw::kPictureId);
    shapeFlags_ &= ~odraw::kFlagOleShape;
    // The local copy of the FSP body is changed first, since the record is given that copy as its
    // new body.
    le::put32(fspBody_ + 4, shapeFlags_);
    // The record takes the 8 bytes only when its length is exactly 8, so that length and body stay
    // equal.
    if (fsp_ && fsp_->length() == sizeof fspBody_)
        fsp_->setReplacementBody(fspBody_, sizeof fspBody_);
}

std::int64_t ShapeProperties::writeBack(RecordList& records) {
    if (!changed_)
        return 0;
    const auto position = records.indexOf(*fopt_);
    if (!position)
        return 0;
    // One added crop entry takes a 24-byte table to 30, a delta of 6. Once the length is set, a
    // second call finds a delta of 0 and does not resize the containers again.
    const std::int64_t delta = std::int64_t(tableLength_) - fopt_->length();
    if (delta != 0) {
        records.addToEnclosing(*position, delta);
        fopt_->setLength(tableLength_);
    }
    // The loops below fill this buffer without bounds checks. They rely on tableLength_ being 6
    // bytes per entry plus all complex data, which the reading, inserting and removing of entries
    // maintain.
    newBody_.assign(tableLength_, 0);
    std::uint8_t* p = newBody_.data();
    for (const Property& e : properties_) {
        le::put16(p, e.word);
        le::put32(p + 2, e.value);
        p += kEntrySize;
    }
    // The data follows all the entries, in entry order, which is the layout readTable expects.
    for (const Property& e : properties_) {
        std::copy(e.data.begin(), e.data.end(), p);
        p += e.data.size();
    }
    fopt_->setReplacementBody(newBody_.data(), tableLength_);
    return delta;
}
