/*
 * Gathers shape anchors from one or more tables into a single list with an index by shape id, then
 * serves lookups and passes anchors on to the shapes of stored pictures. Calls to readPlc add up,
 * and the first entry read for an id wins across tables.
 */
#include "engine/doc/FileShapeAddress.h"

#include "engine/doc/WordDocument.h"
#include "engine/doc/WordStream.h"
#include "engine/errors/Exception.h"
#include "engine/officedrawing/Blip.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/records/LittleEndian.h"

namespace {

constexpr std::uint32_t kFspaSize = 26;

} // namespace

void FileShapeAddress::readPlc(WordStream& table, std::uint32_t fc, std::uint32_t lcb) {
    if (fc == 0 || lcb < 4)
        return;
    // Each entry costs a 4-byte position and a 26-byte record, and one extra position closes the
    // table: lcb 64 gives n = 2, with 12 bytes of positions to skip and 52 of records.
    const std::uint32_t n = (lcb - 4) / 30;
    if (std::uint64_t(fc) + 4ull * (n + 1) + std::uint64_t(kFspaSize) * n > table.inputSize())
        throw IOException(new DamagedFileDetail(u"Shape anchor table runs past the table stream"));
    std::vector<std::uint8_t> bytes(std::size_t(kFspaSize) * n);
    table.readExactAt(fc + 4 * (n + 1), bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* p = &bytes[std::size_t(kFspaSize) * i];
        // emplace leaves an id that is already known alone. An index is stored, not a pointer,
        // because entries_ may reallocate as it grows.
        firstBySpid_.emplace(le::i32(p), entries_.size());
        entries_.push_back({le::i32(p), QVIntRectangle(le::i32(p + 4), le::i32(p + 8), le::i32(p + 12), le::i32(p + 16))});
    }
    present_ = true;
}

const FileShapeAddress::Entry* FileShapeAddress::findEntry(std::int32_t spid) const {
    const auto it = firstBySpid_.find(spid);
    return it == firstBySpid_.end() ? nullptr : &entries_[it->second];
}

QVIntRectangle FileShapeAddress::find(std::int32_t spid) const {
    const Entry* e = findEntry(spid);
    return e ? e->anchor : QVIntRectangle(0, 0, 0, 0);
}

void FileShapeAddress::fixStoreShapeSizes(const StoreEntryList& entries) const {
    if (!present_)
        return;
    for (const auto& entry : entries) {
        if (!entry->isInUse() || !entry->blip())
            continue;
        for (ShapeProperties* shape : entry->blip()->shapes()) {
            const QVIntRectangle r = shape->displayRect();
            if (r.right != WordDocument::kAnchorUnits || r.bottom != WordDocument::kAnchorUnits)
                continue;
            if (const Entry* e = findEntry(shape->shapeId())) {
                shape->setAnchor(e->anchor.left, e->anchor.top, e->anchor.right, e->anchor.bottom);
                // One shape per picture is enough; a default-sized shape without an entry lets the
                // search go on to the next.
                break;
            }
        }
    }
}
