// Reading the workbook stream's records and substreams, and writing the stream back.
#include "engine/xls/WorkBook.h"

#include <algorithm>
#include <climits>

#include "engine/errors/Exception.h"
#include "engine/officedrawing/Blip.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/ole/OLEStorage.h"
#include "engine/ole/OLEStreamOutputStream.h"
#include "engine/records/LittleEndian.h"
#include "engine/streams/BufferedOutputStream.h"
#include "engine/versioncheck/OldVersion.h"
#include "engine/xls/BIFFDrawing.h"
#include "engine/xls/WorkSheet.h"

namespace {

constexpr std::uint32_t kReadChunk = 1u << 20;
// With this limit every position in the old and the new stream fits in 32 bits, which the
// narrowing casts below rely on.
constexpr std::uint64_t kMaxStreamSize = 0x7FFFFFFF;
constexpr std::uint32_t kIndexPositionsOffset = 12;
constexpr std::uint32_t kExtSstEntriesOffset = 2;
constexpr std::uint32_t kExtSstEntrySize = 8;
constexpr std::uint32_t kTxoTextLengthOffset = 10;
constexpr std::uint32_t kTxoRunsSizeOffset = 12;
constexpr std::uint8_t kWideCharacters = 0x01;

[[noreturn]] void lengthError() { throw IOException(new DamagedFileDetail(u"Record length error")); }

// Writes one record as a four-byte header (type, then length, both little-endian) followed by its
// data. The length field has 16 bits, so size must not exceed 65535.
void emit(trmaengine::OutputStream& out, std::uint16_t type, const std::uint8_t* data, std::size_t size) {
    std::uint8_t header[BIFFRecord::kHeaderSize];
    le::put16(header, type);
    le::put16(header + 2, static_cast<std::uint16_t>(size));
    out.write(header, sizeof header);
    out.write(data, static_cast<std::uint32_t>(size));
}

} // namespace

// The order matters: records point into bytes_, and the drawings are assembled from the records.
// noSheet_ is created in the initialiser list because readRecords already hands it to drawings
// outside a sheet. In an encrypted workbook the drawings are not parsed.
WorkBook::WorkBook(OLEStorage& storage) : Stream(u"Workbook"), noSheet_(std::make_unique<WorkSheet>(0)) {
    readStream(storage);
    readRecords();
    if (!encrypted_)
        readDrawings();
}

// Defined here, where the classes held by the unique_ptr members are complete types; the header
// only declares them.
WorkBook::~WorkBook() = default;

void WorkBook::readStream(OLEStorage& storage) {
    try {
        open(storage);
    } catch (const IOException&) {
        // The failure to open is reported as an old version only if a "Book" stream opens in its
        // place; otherwise the first exception goes on to the caller.
        OLEStream book;
        if (book.open(storage, u"Book"))
            throw OldVersionException(u"Excel");
        throw;
    }
    const std::uint64_t size = oleStream().inputSize();
    if (size > kMaxStreamSize)
        throw IOException(new StringErrorDetail(u"Workbook stream too large"));
    bytes_.resize(static_cast<std::size_t>(size));
    for (std::uint32_t at = 0; at < size;) {
        const std::uint32_t count = std::min<std::uint32_t>(kReadChunk, static_cast<std::uint32_t>(size) - at);
        // A read may deliver less than was asked for, so the loop advances by what it got. Zero
        // bytes before the end means the stream is shorter than its stated size.
        const std::uint32_t got = read(bytes_.data() + at, count);
        if (got == 0)
            throw IOException(new DamagedFileDetail(u"Error reading stream [Workbook]"));
        at += got;
    }
}

// At least as many records as will be read: a workbook may hold millions, and a list grown by
// doubling would hold room for up to twice as many.
std::size_t WorkBook::countRecords() const {
    // Hops from header to header without checking types, so padding after the last record is
    // counted too: eight zero bytes count as two empty records. The result is only used to reserve
    // room.
    const std::size_t size = bytes_.size();
    std::size_t count = 0;
    for (std::size_t position = 0; position + BIFFRecord::kHeaderSize <= size; ++count)
        position += BIFFRecord::kHeaderSize + le::u16(bytes_.data() + position + 2);
    return count;
}

// Splits bytes_ into records and sorts them into substreams in a single pass. position never
// passes size, because each length is checked before it is added, so the unsigned subtractions
// cannot wrap. Running out of bytes before an EOF that ends the stream is an error.
void WorkBook::readRecords() {
    const std::uint32_t size = static_cast<std::uint32_t>(bytes_.size());
    records_.reserve(countRecords());
    std::uint32_t position = 0;
    for (;;) {
        if (size - position < BIFFRecord::kHeaderSize)
            lengthError();
        const std::uint8_t* header = bytes_.data() + position;
        const std::uint16_t type = le::u16(header);
        const std::uint16_t length = le::u16(header + 2);
        if (size - position - BIFFRecord::kHeaderSize < length)
            lengthError();
        records_.emplace_back(position, type, length, header + BIFFRecord::kHeaderSize);
        // The FILEPASS record itself is kept, but nothing after it is read. Returning here also
        // skips the balance check below, which would fail because the BOF before it is still open.
        if (type == BIFFRecord::kFILEPASS) {
            encrypted_ = true;
            return;
        }
        // Noted before the substream stack changes, so a BOF counts as a record of the substream
        // around it and an EOF as one of the substream it closes.
        noteRecord(records_.size() - 1);
        if (type == BIFFRecord::kBOF)
            beginSubstream();
        else if (type == BIFFRecord::kEOF)
            endSubstream();
        position += BIFFRecord::kHeaderSize + length;
        // An EOF that closes a nested substream is followed by another record, so only one with
        // nothing or padding after it ends the loop.
        if (type == BIFFRecord::kEOF && endsStream(position))
            break;
    }
    if (depth_ != 0)
        throw UnexpectedStructureException(new DamagedFileDetail(u"Unbalanced BOF/EOF BIFF records"));
}

bool WorkBook::endsStream(std::uint32_t next) const {
    // A type of zero is taken as padding after the last record, as is a remainder too short to
    // hold a type.
    return bytes_.size() - next < 2 || le::u16(bytes_.data() + next) == 0;
}

// The first BOF opens the globals, which get no WorkSheet; the second creates sheet number 1, and
// so on. A chart nested in a sheet gets its own WorkSheet as well, and the sheet around it stays
// on the stack below to be resumed at the chart's EOF.
void WorkBook::beginSubstream() {
    ++depth_;
    ++bofCount_;
    WorkSheet* sheet = nullptr;
    if (bofCount_ > 1) {
        sheets_.push_back(std::make_unique<WorkSheet>(bofCount_ - 1));
        sheet = sheets_.back().get();
    }
    open_.push_back({sheet, depth_});
}

void WorkBook::endSubstream() {
    if (--depth_ < 0)
        throw UnexpectedStructureException(new DamagedFileDetail(u"Too many BIFF EOFs"));
    if (!open_.empty()) {
        // A drawing cannot continue beyond its substream, so one still lacking bytes at the EOF is
        // damaged.
        const std::int32_t d = open_.back().drawing;
        if (d >= 0 && !drawings_[std::size_t(d)]->isComplete())
            lengthError();
        open_.pop_back();
    }
}

// Applies the record to the innermost open substream. Size records too short for the fields read
// here are passed over, leaving the sheet's defaults or other records in force. Every record goes
// on to the drawing tracker, which has to know what came directly before a CONTINUE.
void WorkBook::noteRecord(std::size_t index) {
    if (open_.empty())
        return;
    Substream& substream = open_.back();
    const BIFFRecord& r = records_[index];
    const std::uint8_t* d = r.data();
    if (WorkSheet* sheet = substream.sheet) {
        if (r.isType(BIFFRecord::kDEFAULTROWHEIGHT) && r.size() >= 4)
            sheet->setDefaultRowHeight(le::u16(d + 2));
        else if (r.isType(BIFFRecord::kDEFCOLWIDTH) && r.size() >= 2)
            sheet->setDefaultColumnWidth(le::u16(d));
        else if (r.isType(BIFFRecord::kCOLINFO) && r.size() >= 6)
            sheet->addColumn(BIFFColumn(le::u16(d), le::u16(d + 2), le::u16(d + 4)));
        else if (r.isType(BIFFRecord::kROW) && r.size() >= 8)
            sheet->addRow(BIFFRow(le::u16(d), le::u16(d + 6)));
    }
    noteDrawingRecord(index, substream);
}

// A text box's text object: the TXO, then CONTINUE records holding its text (each beginning with
// a byte telling whether its characters take one or two bytes), then its formatting runs. Mostly
// one record each, but a long text goes on in more.
bool WorkBook::noteTextObject(const BIFFRecord& r, Substream& s) {
    if (r.isType(BIFFRecord::kTXO)) {
        s.textLeft = r.size() >= kTxoTextLengthOffset + 2 ? le::u16(r.data() + kTxoTextLengthOffset) : 0;
        s.runsLeft = s.textLeft > 0 && r.size() >= kTxoRunsSizeOffset + 2 ? le::u16(r.data() + kTxoRunsSizeOffset) : 0;
        return true;
    }
    if (!r.isType(BIFFRecord::kCONTINUE)) {
        s.textLeft = s.runsLeft = 0; // its records follow it at once, or are missing
        return false;
    }
    if (s.textLeft == 0 && s.runsLeft == 0)
        return false;
    if (s.textLeft > 0) {
        // The leading flag byte is not text, hence the size less one. With 10 characters left, a
        // CONTINUE of 21 bytes with the wide flag set holds (21 - 1) / 2 = 10 of them and leaves
        // none. The next CONTINUE is then counted against the runs, in bytes and without a flag
        // byte, and once both counts are zero a further one may belong to the drawing.
        const std::uint32_t width = r.size() > 0 && (r.data()[0] & kWideCharacters) ? 2 : 1;
        const std::uint32_t characters = r.size() > 0 ? (r.size() - 1u) / width : 0;
        s.textLeft -= std::min(s.textLeft, characters);
    } else {
        s.runsLeft -= std::min<std::uint32_t>(s.runsLeft, r.size());
    }
    return true;
}

// Drawing pieces: a drawing goes on in MSODRAWING records (and CONTINUE records right after a
// piece, after a shape's OBJ, or after a text box's text object) until its first container is
// complete; the drawing group in MSODRAWINGGROUP or CONTINUE records right after each other.
void WorkBook::noteDrawingRecord(std::size_t index, Substream& s) {
    const BIFFRecord& r = records_[index];
    if (noteTextObject(r, s)) {
        // The text's own CONTINUE records are also remembered as TXO, so that a CONTINUE after the
        // last of them can be taken as a drawing piece.
        s.lastWasPiece = false;
        s.lastType = BIFFRecord::kTXO;
        return;
    }
    BIFFDrawing* current = s.drawing >= 0 ? drawings_[std::size_t(s.drawing)].get() : nullptr;
    const bool open = current && !current->isComplete();
    const bool group = r.isType(BIFFRecord::kMSODRAWINGGROUP);
    bool piece = false;
    if (group || r.isType(BIFFRecord::kMSODRAWING)) {
        // A sheet's drawing may resume after other records, such as a shape's OBJ or a nested
        // chart, but the drawing group only directly after its previous piece. A new drawing may
        // start only when the substream's current one is complete.
        const bool joins = open && current->isGroup() == group && (!group || s.lastWasPiece);
        if (!joins) {
            if (open)
                lengthError();
            drawings_.push_back(std::make_unique<BIFFDrawing>(group, s.depth, group ? nullptr : (s.sheet ? s.sheet : noSheet_.get())));
            s.drawing = static_cast<std::int32_t>(drawings_.size()) - 1;
            current = drawings_.back().get();
        }
        piece = true;
    } else if (r.isType(BIFFRecord::kCONTINUE) && open &&
               (s.lastWasPiece ||
                (!current->isGroup() && (s.lastType == BIFFRecord::kOBJ || s.lastType == BIFFRecord::kTXO)))) {
        piece = true;
    } else if (r.isType(BIFFRecord::kOBJ) && current && !current->isGroup()) {
        current->noteObject(index);
    }
    if (piece) {
        // Must come before addPiece, as the count of pieces so far is this piece's number. Entries
        // are appended in record order, which lets layOut and save walk the list with one
        // iterator.
        drawingPieces_.push_back(
            {index, static_cast<std::uint32_t>(s.drawing), static_cast<std::uint32_t>(current->pieces().size())});
        current->addPiece(index, r);
    }
    s.lastWasPiece = piece;
    s.lastType = r.type();
}

// ---- saving ----

void WorkBook::save(OLEStorage& output) {
    create(output);
    // The drawings are rewritten before the layout, since their new pieces decide the record sizes
    // and thereby the positions of everything after them.
    for (const auto& drawing : drawings_) {
        if (drawing->isGroup())
            drawing->rewriteStore(storeEntries_);
        else
            drawing->rewriteShapes();
    }
    std::uint32_t end = 0;
    const std::vector<std::uint32_t> newPositions = layOut(end);
    oleStream().setOutputSize(end);
    OLEStreamOutputStream stream(*this);
    BufferedOutputStream out(&stream);
    auto piece = drawingPieces_.begin();
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const bool isPiece = piece != drawingPieces_.end() && piece->record == i;
        writeRecord(out, i, isPiece ? &*piece : nullptr, newPositions);
        piece += isPiece ? 1 : 0;
    }
    out.flush();
    // layOut and writeRecord work out the sizes separately, and any disagreement would make the
    // corrected positions wrong. The buffer is flushed first so that the position covers all bytes
    // written.
    if (oleStream().outputPosition() != end)
        lengthError();
}

// Computes positions without writing, because records such as BOUNDSHEET point forward to records
// that are written later. The running total has 64 bits and is checked after each record, so it
// cannot wrap before the limit is noticed.
std::vector<std::uint32_t> WorkBook::layOut(std::uint32_t& end) const {
    std::vector<std::uint32_t> newPositions(records_.size());
    std::uint64_t at = 0;
    auto piece = drawingPieces_.begin();
    for (std::size_t i = 0; i < records_.size(); ++i) {
        // Set even for a record that writes nothing, which then shares its position with the next
        // record.
        newPositions[i] = static_cast<std::uint32_t>(at);
        const BIFFRecord& r = records_[i];
        std::uint64_t size = BIFFRecord::kHeaderSize + r.writtenSize();
        if (piece != drawingPieces_.end() && piece->record == i) {
            const BIFFDrawing& drawing = *drawings_[piece->drawing];
            if (drawing.isRewritten()) {
                // As writeRecord emits it: the group's pieces all at its first, else the piece's own.
                const auto& pieces = drawing.newPieces();
                size = 0;
                if (!drawing.isGroup()) {
                    if (piece->piece < pieces.size())
                        size = BIFFRecord::kHeaderSize + pieces[piece->piece].data.size();
                } else if (piece->piece == 0) {
                    for (const auto& p : pieces)
                        size += BIFFRecord::kHeaderSize + p.data.size();
                }
            }
            ++piece;
        }
        at += size;
        if (at > kMaxStreamSize)
            throw IOException(new StringErrorDetail(u"Workbook stream too large"));
    }
    end = static_cast<std::uint32_t>(at);
    return newPositions;
}

void WorkBook::writeRecord(trmaengine::OutputStream& out, std::size_t i, const DrawingPiece* piece,
                           const std::vector<std::uint32_t>& newPositions) const {
    const BIFFRecord& r = records_[i];
    if (piece && drawings_[piece->drawing]->isRewritten()) {
        const BIFFDrawing& drawing = *drawings_[piece->drawing];
        const auto& pieces = drawing.newPieces();
        if (!drawing.isGroup())
            emit(out, pieces[piece->piece].type, pieces[piece->piece].data.data(), pieces[piece->piece].data.size());
        else if (piece->piece == 0)
            for (const auto& p : pieces)
                emit(out, p.type, p.data.data(), p.data.size());
    } else if (r.isFlattened()) {
        // ftCmo and the two sub-records after it, then an ftEnd.
        std::uint8_t data[BIFFRecord::kFlattenedObjSize] = {};
        // The last four bytes stay zero from the initialiser and form the ftEnd.
        std::copy(r.data(), r.data() + BIFFRecord::kFlattenedObjSize - 4, data);
        emit(out, r.type(), data, sizeof data);
    } else if (r.isType(BIFFRecord::kBOUNDSHEET) || r.isType(BIFFRecord::kINDEX) || r.isType(BIFFRecord::kEXTSST)) {
        const std::vector<std::uint8_t> data = correctedPositions(r, newPositions);
        emit(out, r.type(), data.data(), data.size());
    } else {
        emit(out, r.type(), r.data(), r.size());
    }
}

// Finds the last record starting at or before the old position and keeps the distance into it, so
// pointers into the middle of a record work too. If records at 0 and 20 move to 0 and 50, the old
// position 24 lies 4 bytes into the second and becomes 54. Position 0 stays 0, as the first record
// does not move.
std::uint32_t WorkBook::newPosition(std::uint32_t old, const std::vector<std::uint32_t>& newPositions) const {
    const auto it = std::upper_bound(records_.begin(), records_.end(), old,
                                     [](std::uint32_t value, const BIFFRecord& r) { return value < r.position(); });
    if (it == records_.begin())
        return old;
    const std::size_t i = std::size_t(it - records_.begin()) - 1;
    return newPositions[i] + (old - records_[i].position());
}

// BOUNDSHEET points at a sheet's BOF, INDEX at DEFCOLWIDTH and the DBCELL records, EXTSST into
// the shared strings: each stream position follows the record it points into.
std::vector<std::uint8_t> WorkBook::correctedPositions(const BIFFRecord& r,
                                                       const std::vector<std::uint32_t>& newPositions) const {
    std::vector<std::uint8_t> data(r.data(), r.data() + r.size());
    // Overwrites four bytes in the copy and leaves its size alone, so the layout already computed
    // still holds. The bounds below skip an incomplete last entry: an INDEX of 24 bytes has
    // positions at 12, 16 and 20, and an EXTSST of 18 bytes has entries at 2 and 10, of which only
    // the first four bytes change.
    const auto fix = [&](std::uint32_t offset) { le::put32(data.data() + offset, newPosition(le::u32(data.data() + offset), newPositions)); };
    if (r.isType(BIFFRecord::kBOUNDSHEET) && r.size() >= 4) {
        fix(0);
    } else if (r.isType(BIFFRecord::kINDEX)) {
        for (std::uint32_t at = kIndexPositionsOffset; at + 4 <= r.size(); at += 4)
            fix(at);
    } else if (r.isType(BIFFRecord::kEXTSST)) {
        for (std::uint32_t at = kExtSstEntriesOffset; at + kExtSstEntrySize <= r.size(); at += kExtSstEntrySize)
            fix(at);
    }
    return data;
}
