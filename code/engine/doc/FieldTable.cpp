/*
 * Replaces EMBED fields by SKIPIF fields of the same length, so that no character position
 * changes. The constructor gathers the field begins from the tables of the document's parts;
 * markEmbeddedObjects checks them against the text, leaves out the icons and packages the property
 * pages found, and rewrites those that qualify in both "WordDocument" and the table stream. The
 * byte positions of the marked begins stay in markedBegins_, where FKPCHPX looks up which objects
 * are affected.
 */
#include "engine/doc/FieldTable.h"

#include <stdexcept>
#include <string_view>

#include "engine/doc/FKPCHPX.h"
#include "engine/doc/MainStream.h"
#include "engine/doc/PieceTable.h"
#include "engine/doc/TableStream.h"
#include "engine/errors/Exception.h"
#include "engine/records/LittleEndian.h"

namespace {

constexpr std::uint8_t kFieldBegin = 0x13, kFieldSeparator = 0x14, kFieldEnd = 0x15;
constexpr std::uint8_t kEmbed = 58, kSkipIf = 43;
// The condition 1 < 0 is never true, so the new field has nothing to skip.
constexpr std::string_view kSkipIfCode = " SKIPIF 1 < 0";
// EMBED codes are a class name and a few switches; a longer one is not rewritten.
constexpr std::uint32_t kMaxCodeLength = 0xFFFF;

// The field tables in the order they are read, with the counts of the parts before each one's
// part (indices into rglw: ccpText 3, ccpFtn 4, ccpHdd 5, ccpAtn 7, ccpEdn 8, ccpTxbx 9).
struct PartTable {
    std::uint32_t pair;
    std::vector<std::uint32_t> before;
};
const PartTable kParts[] = {{FileInfoBlock::kPlcfFldMom, {}},
                            {FileInfoBlock::kPlcfFldHdr, {3, 4}},
                            {FileInfoBlock::kPlcfFldFtn, {3}},
                            {FileInfoBlock::kPlcfFldAtn, {3, 4, 5}},
                            {FileInfoBlock::kPlcfFldEdn, {3, 4, 5, 7}},
                            {FileInfoBlock::kPlcfFldTxbx, {3, 4, 5, 7, 8}},
                            {FileInfoBlock::kPlcffldHdrTxbx, {3, 4, 5, 7, 8, 9}}};

} // namespace

FieldTable::FieldTable(MainStream& main, TableStream& table, const PieceTable& pieces, std::uint32_t shiftFrom,
                       std::int64_t shift)
    : main_(main), table_(table), pieces_(pieces), shiftFrom_(shiftFrom), shift_(shift) {
    // Positions in a field table count from the start of its own part, so the lengths of the parts
    // before it are added up: after 1000 characters of text and 50 of footnotes, the header part
    // starts at 1050.
    for (const PartTable& part : kParts) {
        std::int64_t start = 0;
        for (std::uint32_t index : part.before)
            start += static_cast<std::int32_t>(main.rglw(index));
        if (start < 0 || start > INT32_MAX)
            continue; // counts no text has
        readPlcFld(main.fcLcb(2 * part.pair), main.fcLcb(2 * part.pair + 1), static_cast<std::int32_t>(start));
    }
}

void FieldTable::readPlcFld(std::uint32_t fc, std::uint32_t lcb, std::int32_t partStart) {
    // A table of n entries has n + 1 positions of 4 bytes and n descriptors of 2, together 6n + 4:
    // a length of 22 gives 3. A length with the top bit set turns negative and is passed over like
    // an empty table.
    const std::int32_t n = static_cast<std::int32_t>(lcb) / 6;
    if (n <= 0)
        return;
    const std::uint32_t size = 4u * (std::uint32_t(n) + 1) + 2u * std::uint32_t(n);
    // The sum is made in 64 bits so that a large fc cannot wrap round. A single table outside the
    // stream makes markEmbeddedObjects refuse the whole document.
    if (std::uint64_t(fc) + size > table_.inputSize()) {
        readable_ = false;
        return;
    }
    std::vector<std::uint8_t> bytes(size);
    table_.readExactAt(fc, bytes.data(), size);
    const std::uint32_t descriptors = 4u * (std::uint32_t(n) + 1);
    for (std::uint32_t i = 0; i < std::uint32_t(n); ++i) {
        const std::uint8_t* fld = &bytes[descriptors + 2 * i];
        // The low five bits tell the kind of field character. Separators and ends get no entry,
        // but the position following a begin is kept as cpNext, because the field code stops
        // there.
        if ((fld[0] & 0x1F) != kFieldBegin)
            continue;
        fields_.push_back({fld[1], partStart, le::i32(&bytes[4 * i]), le::i32(&bytes[4 * (i + 1)]),
                           fc + descriptors + 2 * i + 1});
    }
}

// Adds the part's start to get a position in the whole text, then maps it to a byte offset in
// "WordDocument". The sum is 64-bit, so a damaged cp is caught by the range check.
std::uint32_t FieldTable::position(const Field& field, std::int64_t cp) const {
    const std::int64_t at = std::int64_t(field.partStart) + cp;
    if (at < 0 || at > INT32_MAX)
        throw std::out_of_range("character position outside the text");
    return pieces_.fcFromCp(static_cast<std::int32_t>(at));
}

// Goes through the whole code before any of it is written, so that rewrite does not come upon an
// unmappable position halfway.
bool FieldTable::codeCanBeReplaced(const Field& field, std::uint32_t length) const {
    try {
        for (std::uint32_t i = 0; i < length; ++i) {
            const std::uint32_t fc = position(field, std::int64_t(field.cp) + 1 + i);
            const bool wide = pieces_.isUnicodeAt(fc);
            const std::uint16_t c = wide ? main_.u16At(fc) : main_.u8At(fc);
            // A nested field would lose its characters while its table entries stay.
            if (c == kFieldBegin || c == kFieldSeparator || c == kFieldEnd)
                return false;
        }
    } catch (const std::out_of_range&) {
        return false;
    } catch (const IOException&) {
        return false;
    }
    return true;
}

// False means the document was refused before anything was written. True does not say that a field
// was marked; anyMarked tells that.
bool FieldTable::markEmbeddedObjects(const std::vector<std::unique_ptr<FKPCHPX>>& pages, bool checkOnly) {
    if (pieces_.empty() || !readable_)
        return false;
    try {
        // An EMBED entry that does not sit on a begin mark shows that tables and text disagree.
        // The pass also proves that the begins can be mapped, which the later call to position
        // relies on outside the try.
        for (const Field& field : fields_)
            if (field.flt == kEmbed && main_.u8At(position(field, field.cp)) != kFieldBegin)
                return false;
    } catch (const std::out_of_range&) {
        return false;
    } catch (const IOException&) {
        return false;
    }
    // Objects shown as icons and packages stay objects.
    std::unordered_set<std::uint32_t> kept;
    for (const auto& page : pages)
        for (const EmbeddedObjectEntry& entry : page->embeddedObjects())
            if (entry.isIcon || entry.isPackage)
                kept.insert(entry.fieldBegin);
    for (const Field& field : fields_) {
        if (field.flt != kEmbed || field.cpNext <= field.cp)
            continue;
        const std::uint32_t begin = position(field, field.cp);
        // Counts the characters between the begin mark and the next field character: a begin at 10
        // and a separator at 40 leave 29, at 11 to 39.
        const std::uint32_t length = static_cast<std::uint32_t>(std::int64_t(field.cpNext) - field.cp - 1);
        // The new code needs 13 characters, so a field with a shorter one is left as it is.
        if (kept.count(begin) || length < kSkipIfCode.size() || length > kMaxCodeLength ||
            !codeCanBeReplaced(field, length))
            continue;
        // Marked under checkOnly too, so the caller can learn which objects would be affected
        // before the text is changed.
        markedBegins_.insert(begin);
        if (!checkOnly)
            rewrite(field, length);
    }
    return true;
}

void FieldTable::rewrite(const Field& field, std::uint32_t length) {
    const std::uint8_t flt = kSkipIf;
    // fltPosition was noted when the table was read; bytes from shiftFrom_ onwards have since
    // moved by shift_.
    const std::int64_t fltAt = std::int64_t(field.fltPosition) + (field.fltPosition >= shiftFrom_ ? shift_ : 0);
    table_.writeAt(&flt, static_cast<std::uint32_t>(fltAt), 1);
    for (std::uint32_t i = 0; i < length; ++i) {
        // A code of 29 characters becomes the 13 of kSkipIfCode and 16 spaces.
        const std::uint8_t c = i < kSkipIfCode.size() ? static_cast<std::uint8_t>(kSkipIfCode[i]) : ' ';
        // The width is looked up for each character, and a wide one is written low byte first with
        // a zero above it, so the bytes taken stay the same.
        const std::uint32_t fc = position(field, std::int64_t(field.cp) + 1 + i);
        const std::uint8_t wide[2] = {c, 0};
        main_.writeAt(wide, fc, pieces_.isUnicodeAt(fc) ? 2 : 1);
    }
}

bool FieldTable::isMarkedAt(std::uint32_t position) const { return markedBegins_.count(position) != 0; }

bool FieldTable::anyMarked() const { return !markedBegins_.empty(); }
