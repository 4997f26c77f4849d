/*
 * Loads the page entries of a bin table in one read; a length below 12 leaves the table empty.
 */
#include "engine/doc/BinTable.h"

#include <stdexcept>

#include "engine/doc/WordStream.h"
#include "engine/errors/Exception.h"
#include "engine/records/LittleEndian.h"

BinTable::BinTable(WordStream& table, std::uint32_t offset, std::uint32_t length) {
    if (length < 12)
        return;
    // n entries follow n + 1 positions, all of four bytes: length 12 gives 1, length 20 gives 2.
    const std::uint32_t n = (length - 12) / 8 + 1;
    if (std::uint64_t(offset) + 8ull * n + 4 > table.inputSize())
        throw IOException(new DamagedFileDetail(u"Bin table runs past the table stream"));
    std::vector<std::uint8_t> bytes(4u * n);
    table.readExactAt(offset + 4 * (n + 1), bytes.data(), 4 * n);
    entries_.resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
        entries_[i] = le::u32(&bytes[4 * i]);
}

std::int32_t BinTable::pageNumber(std::size_t index) const {
    if (index >= entries_.size())
        throw std::out_of_range("invalid vector subscript");
    // Bit 21 becomes the sign: 0x3FFFFF gives -1.
    return static_cast<std::int32_t>(entries_[index] << 10) >> 10;
}
