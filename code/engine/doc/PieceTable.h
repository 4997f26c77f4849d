// The piece table of the Clx ([MS-DOC] PlcPcd): where each run of text lies in "WordDocument" and
// whether it is stored one byte per character (compressed) or two.
#pragma once

#include <cstdint>
#include <vector>

class TableStream;

class PieceTable {
public:
    static constexpr std::uint32_t kCompressed = 0x40000000;

    // Nothing is read when fc or lcb is 0 or the Clx does not start with a Pcdt.
    void read(TableStream& table, std::uint32_t fcClx, std::uint32_t lcbClx);
    bool empty() const { return pieces_.empty(); }
    // Byte position of the character at cp; std::out_of_range outside the table.
    std::uint32_t fcFromCp(std::int32_t cp) const;
    // The piece holding the byte position stores 16-bit characters (true before the first piece).
    bool isUnicodeAt(std::uint32_t position) const;

private:
    struct Piece {
        std::uint32_t fc;
        std::uint16_t prm;
    };

    std::vector<std::int32_t> cps_;
    std::vector<Piece> pieces_;
};
