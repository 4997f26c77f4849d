// The page entries of a bin table (PlcBteChpx or PlcBtePapx): one property page number each.
#pragma once

#include <cstdint>
#include <vector>

class WordStream;

class BinTable {
public:
    BinTable(WordStream& table, std::uint32_t offset, std::uint32_t length);
    std::size_t count() const { return entries_.size(); }
    // The low 22 bits, sign-extended; std::out_of_range "invalid vector subscript" outside.
    std::int32_t pageNumber(std::size_t index) const;

private:
    std::vector<std::uint32_t> entries_;
};
