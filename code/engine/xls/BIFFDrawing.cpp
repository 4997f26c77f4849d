/*
 * Joins the pieces of one drawing, reads them as a record list and cuts the list into pieces again
 * after a change. Pieces are added first, then parse builds the records and the table of their old
 * offsets, and the picture store or the shapes are read from those. The two rewrite methods change
 * record lengths in place but still use the old offsets and the joined bytes, so these must stay
 * as parse left them. Both end in split, which fills the new pieces.
 */
#include "engine/xls/BIFFDrawing.h"

#include <algorithm>

#include "engine/errors/Exception.h"
#include "engine/officedrawing/Blip.h"
#include "engine/officedrawing/DrawingIds.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/records/LittleEndian.h"
#include "engine/streams/MemoryInputStream.h"
#include "engine/streams/MemoryOutputStream.h"
#include "engine/xls/BIFFRecord.h"
#include "engine/xls/ExcelClientAnchorReader.h"

namespace {

constexpr std::int32_t kDefaultShapeSize = 1440; // one inch in twips
// Bounds the walk back in shapeBefore, so an object with no FSP near it costs at most 64 steps.
constexpr std::size_t kMaxFspLookBack = 64;

[[noreturn]] void lengthError() { throw IOException(new DamagedFileDetail(u"Record length error")); }

} // namespace

BIFFDrawing::BIFFDrawing(bool group, int depth, WorkSheet* sheet) : group_(group), depth_(depth), sheet_(sheet) {}

BIFFDrawing::~BIFFDrawing() = default;

void BIFFDrawing::addPiece(std::size_t index, const BIFFRecord& record) {
    pieces_.push_back({index, record.type(), static_cast<std::uint32_t>(joined_.size())});
    joined_.insert(joined_.end(), record.data(), record.data() + record.size());
    if (pieces_.size() == 1) {
        // Only the first piece decides whether this is a drawing: it must hold a whole record
        // header whose type lies in the container range. Later pieces are just appended.
        const bool container = joined_.size() >= Record::kHeaderSize && le::u16(joined_.data() + 2) >= odraw::kDggContainer &&
                               le::u16(joined_.data() + 2) <= odraw::kSpContainer;
        isDrawing_ = container;
        // Summed in 64 bits, since a length near the 32-bit limit plus the header would wrap to a
        // small number.
        if (container)
            expected_ = Record::kHeaderSize + std::uint64_t(le::u32(joined_.data() + 4));
    }
    if (isDrawing_ && joined_.size() > expected_)
        lengthError();
}

bool BIFFDrawing::isComplete() const { return !isDrawing_ || joined_.size() == expected_; }

void BIFFDrawing::noteObject(std::size_t index) {
    objects_.push_back({index, static_cast<std::uint32_t>(joined_.size())});
}

void BIFFDrawing::parse() {
    if (!isDrawing_)
        return;
    stream_ = std::make_unique<MemoryInputStream>(joined_.data(), static_cast<std::uint32_t>(joined_.size()));
    try {
        records_.readTree(*stream_, 0);
        records_.assignDepths(0, 1);
    } catch (const IOException&) {
        lengthError();
    }
    // These offsets stay those of the joined bytes even after a rewrite changes lengths. They
    // ascend in record order, which the binary search in recordAt relies on.
    starts_.reserve(records_.size());
    for (std::size_t j = 0; j < records_.size(); ++j)
        starts_.push_back(records_[j].bodyPosition() - Record::kHeaderSize);
}

void BIFFDrawing::readPictureStore(StoreEntryList& entries, std::vector<std::unique_ptr<Blip>>& blips) {
    if (!hasRecords() || records_[0].type() != odraw::kDggContainer)
        return;
    // The entry list may already hold other entries, so this drawing remembers its own slice;
    // rewriteStore walks the same slice later.
    firstEntry_ = entries.size();
    for (std::size_t j = 0; j < records_.size(); ++j) {
        const Record& r = records_[j];
        if (r.type() != odraw::kFBSE)
            continue;
        if (r.length() < FileBlipStoreEntry::kBodySize)
            lengthError();
        auto entry = std::make_unique<FileBlipStoreEntry>();
        entry->readAt(*stream_, r.bodyPosition());
        entry->setKeptBlipType(r.instance());
        const std::uint8_t nameLength = joined_[r.bodyPosition() + FileBlipStoreEntry::kNameLengthOffset];
        // The name, whose length is a single byte of the body, sits between the fixed part and the
        // picture.
        const std::uint64_t blipAt = std::uint64_t(r.bodyPosition()) + FileBlipStoreEntry::kBodySize + nameLength;
        if (entry->isInUse() && blipAt + Record::kHeaderSize <= r.bodyEnd()) {
            auto blip = std::make_unique<Blip>();
            try {
                const std::uint32_t size = blip->readHeader(*stream_, static_cast<std::uint32_t>(blipAt));
                // A picture that would run past its FBSE record is not attached, and its bytes are
                // later copied unchanged. The entry gets a plain pointer while blips takes
                // ownership, so blips has to outlive the use of the entries.
                if (blipAt + size <= r.bodyEnd()) {
                    entry->setBlip(blip.get());
                    blips.push_back(std::move(blip));
                }
            } catch (const IOException&) {
                // An unreadable picture is carried over as it is.
            }
        }
        // Added even without a picture, because rewriteStore pairs the FBSE records with the
        // entries by order alone.
        entries.push_back(std::move(entry));
    }
    entryCount_ = entries.size() - firstEntry_;
}

void BIFFDrawing::readShapes(std::optional<QVIntRectangle>& lastAnchor) {
    if (!hasRecords() || !sheet_)
        return;
    ExcelClientAnchorReader reader(*sheet_, lastAnchor);
    buildShapes(records_, *stream_, reader, kDefaultShapeSize, kDefaultShapeSize, shapes_);
    for (const auto& shape : shapes_)
        shape->recordInitialProperties();
}

std::size_t BIFFDrawing::recordAt(std::uint32_t offset) const {
    // Finds the first record starting after offset and steps back one. With starts 0, 8 and 24,
    // offset 10 gives record 1 and offset 24 gives record 2.
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return it == starts_.begin() ? 0 : std::size_t(it - starts_.begin()) - 1;
}

const ShapeProperties* BIFFDrawing::shapeBefore(std::uint32_t offset) const {
    if (starts_.empty() || offset == 0)
        return nullptr;
    // offset is where the joined bytes ended when the OBJ came, so the byte before it belongs to
    // the shape's last record. The nearest FSP at or before that record decides the shape.
    std::size_t j = recordAt(offset - 1);
    for (std::size_t steps = 0; steps < kMaxFspLookBack; ++steps) {
        if (records_[j].type() == odraw::kFSP) {
            for (const auto& shape : shapes_)
                if (shape->isForFsp(records_[j]))
                    return shape.get();
            return nullptr;
        }
        if (j == 0)
            break;
        --j;
    }
    return nullptr;
}

bool BIFFDrawing::splitsPropertyTable() const {
    for (std::size_t k = 1; k < pieces_.size() && !starts_.empty(); ++k) {
        const std::uint32_t b = pieces_[k].offset;
        const Record& r = records_[recordAt(b)];
        // A boundary exactly at the table's start or end does not split it; one inside its header
        // does.
        if ((r.type() == odraw::kFOPT || r.type() == odraw::kTertiaryFOPT) && r.bodyPosition() - Record::kHeaderSize < b &&
            b < r.bodyEnd())
            return true;
    }
    return false;
}

bool BIFFDrawing::rewriteStore(const StoreEntryList& entries) {
    bool changed = false;
    for (std::size_t k = firstEntry_; k < firstEntry_ + entryCount_; ++k)
        changed = changed || (entries[k]->blip() && entries[k]->blip()->isChanged());
    if (!changed)
        return false;
    // A body left empty here marks a record that is copied from the old stream; only FBSE records
    // get a new one.
    std::vector<std::string> bodies(records_.size());
    std::size_t k = firstEntry_;
    for (std::size_t j = 0; j < records_.size(); ++j) {
        Record& r = records_[j];
        if (r.type() != odraw::kFBSE)
            continue;
        FileBlipStoreEntry& entry = *entries[k++];
        const std::uint8_t* body = joined_.data() + r.bodyPosition();
        // The minimum keeps a name length that points past the record from reading beyond its
        // body.
        const std::uint32_t nameEnd =
            std::min<std::uint32_t>(r.length(), FileBlipStoreEntry::kBodySize + body[FileBlipStoreEntry::kNameLengthOffset]);
        MemoryOutputStream picture;
        std::uint32_t rest = nameEnd; // what follows the picture in the body, kept as it is
        if (Blip* blip = entry.blip()) {
            // The picture is written to its own buffer first because this call also receives the
            // entry, whose fixed part goes out afterwards, ahead of the name and the picture.
            blip->write(entry, picture, true);
            rest = nameEnd + blip->recordSizeAsRead();
        }
        MemoryOutputStream out;
        entry.write(out);
        out.write(body + FileBlipStoreEntry::kBodySize, nameEnd - FileBlipStoreEntry::kBodySize);
        out.write(picture.bytes().data(), static_cast<std::uint32_t>(picture.bytes().size()));
        out.write(body + rest, r.length() - rest);
        r.setInstance(entry.blipType());
        // Needs the record's old length, so it comes before setLength. A body going from 1000 to
        // 700 bytes passes -300 to the enclosing containers.
        records_.addToEnclosing(j, std::int64_t(out.bytes().size()) - r.length());
        r.setLength(static_cast<std::uint32_t>(out.bytes().size()));
        bodies[j] = out.take();
    }
    MemoryOutputStream all;
    for (std::size_t j = 0; j < records_.size(); ++j) {
        records_[j].write(all, *stream_, bodies[j].empty());
        all.write(bodies[j].data(), static_cast<std::uint32_t>(bodies[j].size()));
    }
    std::vector<std::uint32_t> boundaries;
    // The group is cut at full record size, not at its old boundaries: 20000 bytes give pieces at
    // 0, 8224 and 16448, the last with 3552 bytes.
    for (std::size_t at = 0; at < all.bytes().size(); at += BIFFRecord::kMaxDataSize)
        boundaries.push_back(static_cast<std::uint32_t>(at));
    split(all.bytes(), boundaries);
    return rewritten_ = true;
}

bool BIFFDrawing::rewriteShapes() {
    if (std::none_of(shapes_.begin(), shapes_.end(), [](const auto& s) { return s->isChanged(); }))
        return false;
    // Taken before writeBack, so that a record whose length changed can be recognised when the
    // boundaries are moved.
    std::vector<std::uint32_t> lengths(records_.size());
    for (std::size_t j = 0; j < records_.size(); ++j)
        lengths[j] = records_[j].length();
    for (const auto& shape : shapes_) {
        if (!shape->isChanged())
            continue;
        shape->dropAddedCropProperty();
        shape->writeBack(records_);
    }
    MemoryOutputStream all;
    std::vector<std::uint32_t> newStarts(records_.size());
    for (std::size_t j = 0; j < records_.size(); ++j) {
        newStarts[j] = static_cast<std::uint32_t>(all.bytes().size());
        records_[j].write(all, *stream_, true);
    }
    // Each piece starts at the same record as before; inside a record only where it kept its length.
    std::vector<std::uint32_t> boundaries;
    for (const Piece& piece : pieces_) {
        const std::size_t j = recordAt(piece.offset);
        const std::uint32_t into = piece.offset - starts_[j];
        // A cut inside the body keeps its distance from the record's start, which has a meaning
        // only if the length is unchanged. A piece 100 bytes into a record that moved from 4900 to
        // 4700 now starts at 4800.
        if (into >= Record::kHeaderSize && records_[j].length() != lengths[j])
            throw IOException(new StringErrorDetail(u"Drawing record split inside a changed shape"));
        boundaries.push_back(newStarts[j] + into);
    }
    boundaries.front() = 0;
    split(all.bytes(), boundaries);
    for (std::size_t k = 0; k < newPieces_.size(); ++k) {
        // A piece may exceed the usual maximum only if it was at least that long before. On
        // failure rewritten_ stays false, although newPieces_ is already filled.
        const std::uint32_t before = (k + 1 < pieces_.size() ? pieces_[k + 1].offset : joined_.size()) - pieces_[k].offset;
        if (newPieces_[k].data.size() > std::max<std::uint32_t>(before, BIFFRecord::kMaxDataSize))
            throw IOException(new StringErrorDetail(u"Drawing record too long"));
    }
    return rewritten_ = true;
}

void BIFFDrawing::split(const std::string& bytes, const std::vector<std::uint32_t>& boundaries) {
    newPieces_.clear();
    for (std::size_t k = 0; k < boundaries.size(); ++k) {
        const std::size_t end = k + 1 < boundaries.size() ? boundaries[k + 1] : bytes.size();
        // Old pieces pass on their types in order; pieces beyond the old count become CONTINUE
        // records.
        const std::uint16_t type = k < pieces_.size() ? pieces_[k].type : BIFFRecord::kCONTINUE;
        newPieces_.push_back({type, std::vector<std::uint8_t>(bytes.begin() + boundaries[k], bytes.begin() + end)});
    }
}
