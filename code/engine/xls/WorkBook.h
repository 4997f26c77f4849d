// The "Workbook" stream of an Excel 97-2003 file ([MS-XLS] 2.1.7.20): its BIFF8 records in stream
// order, the substreams they form (globals, sheets, charts), the drawing group with the picture
// store and each sheet's drawing. Pictures are optimised for the size at which the sheets show
// them, embedded objects flattened into their pictures when asked, and the stream written again
// with every stream position that points into it (BOUNDSHEET, INDEX, EXTSST) corrected.
//
// The whole stream is read into memory once; drawings and records refer into that buffer. The new
// stream is laid out first and then written as it goes, not built in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/metafile/QVIntRectangle.h"
#include "engine/officedrawing/DrawingShapes.h"
#include "engine/ole/Stream.h"
#include "engine/xls/BIFFRecord.h"

namespace trmaengine {
class OutputStream;
}

class BIFFDrawing;
class Blip;
class ISettings;
class OLEStorage;
class WorkSheet;
namespace qvng {
class IProgress;
}

class WorkBook : public Stream {
public:
    // Opens and reads the stream. A file with a "Book" stream in its place throws
    // OldVersionException ("Old version of Excel"); unbalanced BOF/EOF records throw
    // UnexpectedStructureException; a record or drawing running past its end throws IOException
    // "Record length error". Reading stops at FILEPASS.
    explicit WorkBook(OLEStorage& storage);
    ~WorkBook() override;

    bool isEncrypted() const { return encrypted_; }
    void addProgressWork(qvng::IProgress& progress) const;
    // The storages of the embedded objects that flattening may turn into pictures.
    void collectEmbeddedObjects(OLEStorage& storage, std::vector<std::u16string>& names);
    // False when the progress sink cancelled. With flatten, embedded objects are cut down to their
    // pictures and their storages appended to dropList.
    bool optimizePictures(const ISettings& settings, qvng::IProgress& progress, OLEStorage& storage,
                          std::vector<std::u16string>& dropList, bool flatten);
    // Writes the "Workbook" stream into the output storage.
    void save(OLEStorage& output);

    const std::vector<BIFFRecord>& records() const { return records_; }
    std::size_t sheetCount() const { return sheets_.size(); }

private:
    struct Substream {
        WorkSheet* sheet;
        int depth;
        std::int32_t drawing = -1; // the drawing being joined
        bool lastWasPiece = false;
        std::uint16_t lastType = 0;
        // What the CONTINUE records after a text box's TXO still have to hold of its text
        // (characters) and formatting runs (bytes).
        std::uint32_t textLeft = 0;
        std::uint32_t runsLeft = 0;
    };

    struct DrawingPiece {
        std::size_t record;
        std::uint32_t drawing;
        std::uint32_t piece; // its number in the drawing
    };

    void readStream(OLEStorage& storage);
    std::size_t countRecords() const;
    void readRecords();
    bool endsStream(std::uint32_t next) const;
    void beginSubstream();
    void endSubstream();
    void noteRecord(std::size_t index);
    void noteDrawingRecord(std::size_t index, Substream& substream);
    // TXO and the CONTINUE records of its text: true for those records.
    static bool noteTextObject(const BIFFRecord& r, Substream& substream);
    void readDrawings();
    void visitObjects(OLEStorage& storage, std::vector<std::u16string>& names, bool collectOnly);
    // Where each record goes in the new stream, and its end.
    std::vector<std::uint32_t> layOut(std::uint32_t& end) const;
    // What the record at i writes in the new stream (none for the later pieces of a rewritten
    // drawing group, written with its first).
    void writeRecord(trmaengine::OutputStream& out, std::size_t i, const DrawingPiece* piece,
                     const std::vector<std::uint32_t>& newPositions) const;
    std::uint32_t newPosition(std::uint32_t old, const std::vector<std::uint32_t>& newPositions) const;
    // The data of a BOUNDSHEET, INDEX or EXTSST record with its stream positions moved.
    std::vector<std::uint8_t> correctedPositions(const BIFFRecord& r, const std::vector<std::uint32_t>& newPositions) const;

    std::vector<std::uint8_t> bytes_;
    std::vector<BIFFRecord> records_;
    std::vector<std::unique_ptr<WorkSheet>> sheets_;
    std::unique_ptr<WorkSheet> noSheet_; // defaults for drawings outside any sheet
    std::vector<Substream> open_;        // the substreams open at the record being read
    int depth_ = 0;
    int bofCount_ = 0;
    bool encrypted_ = false;
    std::vector<std::unique_ptr<BIFFDrawing>> drawings_;
    // The records that are pieces of a drawing, in stream order.
    std::vector<DrawingPiece> drawingPieces_;
    StoreEntryList storeEntries_;
    std::vector<std::unique_ptr<Blip>> blips_;
    std::set<std::int32_t> acrobat_; // store indices shown by previews of PDF documents
    std::set<std::int32_t> frozen_;  // shown by charts inside sheets, or by shapes that cannot be rewritten
    std::optional<QVIntRectangle> lastAnchor_;
};
