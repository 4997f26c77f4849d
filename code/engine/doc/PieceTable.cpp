/*
 * Loads the pieces into two parallel arrays, the character positions with one extra closing value
 * and the byte positions with their storage flag, and translates character positions by binary
 * search in the first. A new read discards what an earlier one loaded, even when it then finds
 * nothing.
 */
#include "engine/doc/PieceTable.h"

#include <algorithm>
#include <stdexcept>

#include "engine/doc/TableStream.h"
#include "engine/errors/Exception.h"
#include "engine/records/LittleEndian.h"

void PieceTable::read(TableStream& table, std::uint32_t fcClx, std::uint32_t lcbClx) {
    cps_.clear();
    pieces_.clear();
    if (fcClx == 0 || lcbClx == 0 || table.u8At(fcClx) != 2)
        return;
    const std::uint32_t lcb = table.u32At(fcClx + 1);
    if (std::uint64_t(fcClx) + 5 + lcb > table.inputSize() || lcb < 4)
        throw IOException(new DamagedFileDetail(u"Piece table runs past the table stream"));
    // The table takes 4(n + 1) + 8n = 12n + 4 bytes, so lcb 28 gives n = 2 and the division drops
    // the extra 4.
    const std::uint32_t n = lcb / 12;
    std::vector<std::uint8_t> bytes(4u * (n + 1) + 8u * n);
    table.readExactAt(fcClx + 5, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    cps_.resize(n + 1);
    for (std::uint32_t i = 0; i <= n; ++i)
        cps_[i] = le::i32(&bytes[4 * i]);
    pieces_.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* p = &bytes[4 * (n + 1) + 8 * i];
        pieces_[i] = {le::u32(p + 2), le::u16(p + 6)};
    }
}

std::uint32_t PieceTable::fcFromCp(std::int32_t cp) const {
    const auto after = std::upper_bound(cps_.begin(), cps_.end(), cp);
    // The last CP (the end of the text) maps to the end of the last piece; nothing lies beyond.
    if (after == cps_.begin() || pieces_.empty() || cp > cps_.back())
        throw std::out_of_range("character position outside the piece table");
    const std::size_t i = std::min<std::size_t>(std::size_t(after - cps_.begin()) - 1, pieces_.size() - 1);
    // A compressed piece holds twice its byte offset under the flag, so stepping by 2 and halving
    // moves one byte per character: fc 0x40001000 and 5 characters give 0x100A / 2 = 0x805.
    const std::uint32_t x = pieces_[i].fc + 2u * static_cast<std::uint32_t>(cp - cps_[i]);
    return (x & kCompressed) ? (x & ~kCompressed) / 2 : x;
}

bool PieceTable::isUnicodeAt(std::uint32_t position) const {
    bool unicode = true;
    for (const Piece& piece : pieces_) {
        const bool compressed = piece.fc & kCompressed;
        // Halved for compressed pieces so that both kinds compare as byte positions.
        const std::uint32_t start = compressed ? (piece.fc & ~kCompressed) / 2 : piece.fc;
        if (start <= position)
            unicode = !compressed;
    }
    return unicode;
}
