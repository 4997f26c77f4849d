// The drawing layer of a Word document: the picture store and the drawings in DggInfo of the
// table stream, and their write-back.
#include "engine/doc/WordDocument.h"

#include "engine/doc/MainStream.h"
#include "engine/doc/TableStream.h"
#include "engine/doc/WordClientAnchorReader.h"
#include "engine/errors/Exception.h"
#include "engine/officedrawing/Blip.h"
#include "engine/officedrawing/DrawingIds.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/ole/OLEStreamOutputStream.h"

namespace {

// Reads the header of the DggContainer at fcDggInfo into head and the end of DggInfo (within the
// table stream) into end; false when DggInfo holds no drawing group.
bool readDrawingGroupHeader(MainStream& main, TableStream& table, Record& head, std::uint64_t& end) {
    // Pair n of the FIB array has its offset at index 2n and its length at 2n + 1. The 64-bit sum
    // is cut to the stream's size, so an overlong length cannot put end past the stream.
    const std::uint64_t fc = main.fcLcb(2 * FileInfoBlock::kDggInfo);
    end = std::min<std::uint64_t>(fc + main.fcLcb(2 * FileInfoBlock::kDggInfo + 1), table.inputSize());
    if (fc + 8 > end)
        return false;
    head.readHeaderAt(table.input(), static_cast<std::uint32_t>(fc));
    if (head.type() != odraw::kDggContainer || !head.isContainer())
        return false;
    if (head.bodyEnd() > end)
        throw UnexpectedStructureException(new DamagedFileDetail(u"Drawing group runs past DggInfo"));
    return true;
}

} // namespace

// Unused entries are kept too, so an entry's index in entries_ matches its place in the store.
// Only entries in use get a Blip, its header read from the WordDocument stream at the entry's
// delay offset.
void WordDocument::readPictureStore() {
    Record head;
    std::uint64_t end = 0;
    if (!readDrawingGroupHeader(*main_, *table_, head, end))
        return;
    InputStream& in = table_->input();
    RecordList records;
    records.readTree(in, head.bodyPosition() - Record::kHeaderSize);
    InputStream& mainIn = main_->input();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        if (r.type() != odraw::kFBSE || r.isContainer())
            continue;
        if (r.length() < FileBlipStoreEntry::kBodySize)
            throw UnexpectedStructureException(new DamagedFileDetail(u"Picture store entry too short"));
        auto entry = std::make_unique<FileBlipStoreEntry>();
        entry->readAt(in, r.bodyPosition());
        entry->setKeptBlipType(r.instance());
        if (entry->isInUse()) {
            auto blip = std::make_unique<Blip>();
            // Widened before adding: a delay offset of 0xFFFFFFFC plus the 8 header bytes would
            // wrap to 4 in 32 bits and pass.
            if (std::uint64_t(entry->getDelayOffset()) + 8 > main_->inputSize())
                throw UnexpectedStructureException(new DamagedFileDetail(u"Picture outside WordDocument stream"));
            blip->readHeader(mainIn, entry->getDelayOffset());
            entry->setBlip(blip.get());
            blips_.push_back(std::move(blip));
        }
        entries_.push_back(std::move(entry));
    }
}

void WordDocument::readDrawings() {
    Record head;
    std::uint64_t end = 0;
    if (!readDrawingGroupHeader(*main_, *table_, head, end))
        return;
    InputStream& in = table_->input();
    // Each drawing is preceded by one byte, its kind.
    std::uint64_t at = head.bodyEnd() + 1;
    while (at + 8 <= end) {
        Record dg;
        dg.readHeaderAt(in, static_cast<std::uint32_t>(at));
        // Stops without an error at the first bytes that are not a whole drawing; writeTableStream
        // copies them as they are.
        if (dg.type() != odraw::kDgContainer || !dg.isContainer() || dg.bodyEnd() > end)
            break;
        auto drawing = std::make_unique<Drawing>();
        drawing->position = static_cast<std::uint32_t>(at);
        drawing->totalSize = dg.length() + 8;
        drawing->records.readTree(in, drawing->position);
        // The last drawing ends exactly where DggInfo does, without a next drawing's kind.
        if (dg.bodyEnd() < end)
            drawing->trailingByte = table_->u8At(static_cast<std::uint32_t>(dg.bodyEnd()));
        drawings_.push_back(std::move(drawing));
        // A drawing at 101 with a body of 50 ends at 159; the byte there is the next one's kind,
        // so the next header is at 160.
        at = dg.bodyEnd() + 1;
    }
    WordClientAnchorReader reader(address_, kAnchorUnits, kAnchorUnits);
    for (std::size_t d = 0; d < drawings_.size(); ++d) {
        RecordList& records = drawings_[d]->records;
        records.assignDepths(0, 1);
        buildShapes(records, in, reader, kAnchorUnits, kAnchorUnits, shapes_);
        // Only newly added elements take the value d: two shapes in drawing 0 and one in drawing 1
        // give {0, 0, 1}. writeTableStream finds a shape's records through this.
        shapeDrawing_.resize(shapes_.size(), d);
    }
}

// Shapes are written back into the records first, because the drawings are then written out from
// those records, between the untouched bytes before and after them.
void WordDocument::writeTableStream() {
    std::int64_t delta = 0;
    for (std::size_t i = 0; i < shapes_.size(); ++i)
        if (shapes_[i]->isChanged())
            delta += shapes_[i]->writeBack(drawings_[shapeDrawing_[i]]->records);
    if (drawings_.empty()) {
        table_->copyAll(storage());
    } else {
        table_->copyHead(storage(), drawings_.front()->position);
        OLEStreamOutputStream out(table_->oleStream());
        InputStream& in = table_->input();
        for (const auto& drawing : drawings_) {
            for (std::size_t i = 0; i < drawing->records.size(); ++i)
                drawing->records[i].write(out, in, true);
            if (drawing->trailingByte)
                out.write(*drawing->trailingByte);
        }
        const Drawing& last = *drawings_.back();
        // The first input byte after the drawings, and how far it moved: 1000 in the input and
        // 1016 in the output give 16; the shift is negative when the drawings shrank.
        tableShiftFrom_ = last.position + last.totalSize + (last.trailingByte ? 1 : 0);
        tableShift_ = std::int64_t(table_->outputPosition()) - tableShiftFrom_;
        table_->copyFrom(tableShiftFrom_);
    }
    if (delta != 0)
        main_->shiftOffsetsAfterDrawingGroup(delta);
    // The entries lie ahead of the first drawing, so their positions are the same in input and
    // output and can be patched once that part is copied.
    for (const auto& entry : entries_)
        if (entry->isInUse())
            entry->writeInPlace(table_->oleStream());
}
