// One Office drawing of a workbook ([MS-XLS] 2.4.168 MsoDrawingGroup, 2.4.170 MsoDrawing): the
// drawing group of the globals with the picture store, or the drawing of one sheet, whose bytes
// are split over MSODRAWING (and CONTINUE) records between the sheet's OBJ and TXO records. The
// pieces are joined in memory and read as one record list; when something in it changes, it is
// written out again and cut at the same record boundaries as before.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/metafile/QVIntRectangle.h"
#include "engine/officedrawing/DrawingShapes.h"
#include "engine/records/RecordList.h"

class Blip;
class BIFFRecord;
class MemoryInputStream;
class WorkSheet;

class BIFFDrawing {
public:
    struct Piece {
        std::size_t record; // index in the workbook's records
        std::uint16_t type;
        std::uint32_t offset; // in the joined drawing
    };
    struct Object {
        std::size_t record;   // the OBJ record
        std::uint32_t offset; // joined bytes before it: its shape's records end there
    };
    struct NewPiece {
        std::uint16_t type;
        std::vector<std::uint8_t> data;
    };

    // group: the globals' drawing group; depth: substream depth (1 for sheets and the globals);
    // sheet: the sheet the drawing belongs to (none for the group).
    BIFFDrawing(bool group, int depth, WorkSheet* sheet);
    ~BIFFDrawing();
    BIFFDrawing(const BIFFDrawing&) = delete;
    BIFFDrawing& operator=(const BIFFDrawing&) = delete;

    bool isGroup() const { return group_; }
    int depth() const { return depth_; }
    WorkSheet* sheet() const { return sheet_; }

    // Appends a record's data. Data past the end of the first container throws IOException
    // "Record length error".
    void addPiece(std::size_t index, const BIFFRecord& record);
    // All of the first container has been read (or the data is no drawing and ends with its record).
    bool isComplete() const;
    void noteObject(std::size_t index);
    const std::vector<Piece>& pieces() const { return pieces_; }
    const std::vector<Object>& objects() const { return objects_; }

    // Reads the record list; a drawing whose first record is no drawing container holds none.
    void parse();
    bool hasRecords() const { return !records_.empty(); }
    // Appends one entry per FBSE, with its picture when in use (the Blips go to blips).
    void readPictureStore(StoreEntryList& entries, std::vector<std::unique_ptr<Blip>>& blips);
    void readShapes(std::optional<QVIntRectangle>& lastAnchor);
    const ShapeList& shapes() const { return shapes_; }
    // The record list holds the shape whose OBJ record came at offset.
    const ShapeProperties* shapeBefore(std::uint32_t offset) const;
    // A property table runs across two pieces: its shapes cannot be rewritten.
    bool splitsPropertyTable() const;

    // Rebuilds the drawing group when a picture of its store changed; true when rebuilt.
    bool rewriteStore(const StoreEntryList& entries);
    // Rebuilds a sheet's drawing when a shape changed; true when rebuilt.
    bool rewriteShapes();
    bool isRewritten() const { return rewritten_; }
    // The new records: one per old piece for a sheet, as many as needed for the group.
    const std::vector<NewPiece>& newPieces() const { return newPieces_; }

private:
    std::size_t recordAt(std::uint32_t offset) const;
    void split(const std::string& bytes, const std::vector<std::uint32_t>& boundaries);

    bool group_;
    int depth_;
    WorkSheet* sheet_;
    std::vector<std::uint8_t> joined_;
    std::uint64_t expected_ = 0; // 8 + the first container's length, once known
    bool isDrawing_ = true;
    std::vector<Piece> pieces_;
    std::vector<Object> objects_;
    std::unique_ptr<MemoryInputStream> stream_;
    RecordList records_;
    std::vector<std::uint32_t> starts_; // each record's header offset
    ShapeList shapes_;
    std::size_t firstEntry_ = 0;
    std::size_t entryCount_ = 0;
    bool rewritten_ = false;
    std::vector<NewPiece> newPieces_;
};
