// The field tables of the text ([MS-DOC] PlcFld, one per part of the document) and the flattening
// of embedded objects: an EMBED field whose object is shown as content becomes a SKIPIF field (its
// type and code rewritten in place, its result picture kept), so its storage can be dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class FKPCHPX;
class MainStream;
class PieceTable;
class TableStream;

class FieldTable {
public:
    // Reads the seven field tables. Positions in the table stream at or after shiftFrom move by
    // shift on the output side (the drawing group before them changed size).
    FieldTable(MainStream& main, TableStream& table, const PieceTable& pieces, std::uint32_t shiftFrom = UINT32_MAX,
               std::int64_t shift = 0);

    // False when the tables are not trusted (one runs past the table stream, or an EMBED field's
    // begin character is not where they say): nothing is marked. Otherwise every EMBED field that is not kept (an icon, a package,
    // a code shorter than " SKIPIF 1 < 0" or one holding other field characters) is marked and,
    // unless checkOnly, rewritten on the output sides of "WordDocument" and the table stream.
    bool markEmbeddedObjects(const std::vector<std::unique_ptr<FKPCHPX>>& pages, bool checkOnly);
    // A marked EMBED field begins at this "WordDocument" position.
    bool isMarkedAt(std::uint32_t position) const;
    bool anyMarked() const;

private:
    struct Field {
        std::uint8_t flt;
        std::int32_t partStart; // CP at which its part of the document starts
        std::int32_t cp;
        std::int32_t cpNext;
        std::uint32_t fltPosition;
    };

    void readPlcFld(std::uint32_t fc, std::uint32_t lcb, std::int32_t partStart);
    std::uint32_t position(const Field& field, std::int64_t cp) const;
    bool codeCanBeReplaced(const Field& field, std::uint32_t length) const;
    void rewrite(const Field& field, std::uint32_t length);

    MainStream& main_;
    TableStream& table_;
    const PieceTable& pieces_;
    std::uint32_t shiftFrom_;
    std::int64_t shift_;
    std::vector<Field> fields_;
    std::unordered_set<std::uint32_t> markedBegins_;
    bool readable_ = true;
};
