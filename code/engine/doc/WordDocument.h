// The driver of one Word 97-2003 document (.doc, .dot): reads it at construction, optimises the
// pictures of its drawing layer and its inline pictures, and writes a new compound file in which
// "WordDocument", the table stream and "Data" are rebuilt with every moved offset patched.
//
// Calling order: construct, isEncrypted / isComplex / isCreatedByWord, addProgressWork, optimize,
// save, hasEmbeddedObjects / hasFlattenedObjects. A document that is encrypted, fast-saved or not
// last saved by Word holds only its FIB; addProgressWork, optimize and save then throw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/doc/Drawing.h"
#include "engine/doc/FileShapeAddress.h"
#include "engine/doc/PieceTable.h"
#include "engine/officedrawing/DrawingShapes.h"
#include "engine/ole/CompoundFile.h"

class Blip;
class DataStream;
class FKPCHPX;
class FKPPAPX;
class ISettings;
class MainStream;
class TableStream;
namespace qvng {
class IProgress;
}

class WordDocument : public CompoundFile {
public:
    // Twips per inch: the anchor unit of Word shapes and their default size.
    static constexpr std::int32_t kAnchorUnits = 1440;

    // requireWordSaved false reads a document whatever program saved it last (the output of the
    // re-save the workflow runs itself). Throws OldVersionException, NewVersionException,
    // MSOfficeSavedFileException, Exception "Table stream not found", IOException "DOP too
    // small", UnexpectedStructureException and the storage and stream failures.
    WordDocument(std::u16string sourcePath, std::u16string outputPath, bool requireOfficeSaved, bool allowNewVersion,
                 bool requireWordSaved = true);
    ~WordDocument() override;

    bool isEncrypted() const;
    bool isComplex() const;
    bool isCreatedByWord() const;
    bool isFullyRead() const { return fullyRead_; }

    void addProgressWork(qvng::IProgress& progress);
    // False when the progress reported a cancel.
    bool optimize(const ISettings& settings, qvng::IProgress& progress);
    void save();
    bool hasEmbeddedObjects() const { return hasEmbeddedObjects_; }
    bool hasFlattenedObjects() const { return hasFlattenedObjects_; }

private:
    void read();
    void readPictureStore();
    void readDrawings();
    void checkBlipLayout();
    void readPages();
    void requireFullyRead() const;
    std::uint64_t largestBlipEnd() const;
    bool dataFullyCollected() const;
    void writeMainStream();
    void writeData();
    void writeTableStream();
    void writeObjectPool();
    void release();

    bool keepObjectPool_ = true;
    std::uint16_t dopFlags_ = 0;
    FileShapeAddress address_;
    std::unique_ptr<DataStream> data_;
    std::vector<std::unique_ptr<Drawing>> drawings_;
    StoreEntryList entries_;
    std::vector<std::unique_ptr<Blip>> blips_;
    std::vector<std::unique_ptr<FKPCHPX>> chpxPages_;
    std::vector<std::unique_ptr<FKPPAPX>> papxPages_;
    PieceTable pieces_;
    std::unique_ptr<MainStream> main_;
    ShapeList shapes_;
    std::vector<std::size_t> shapeDrawing_; // the drawing each shape's records belong to
    TableStream* table_ = nullptr;
    std::unique_ptr<TableStream> table0_;
    std::unique_ptr<TableStream> table1_;
    std::uint32_t lastPosition_ = 0;
    std::uint32_t firstBlipOffset_ = 0;
    std::uint64_t pagesEnd_ = 0; // end of the last property page in "WordDocument"
    // Table-stream positions from tableShiftFrom_ on moved by tableShift_ in the output.
    std::uint32_t tableShiftFrom_ = UINT32_MAX;
    std::int64_t tableShift_ = 0;
    bool storePicturesUsable_ = false;
    bool fullyRead_ = false;
    bool requireWordSaved_ = true;
    bool hasEmbeddedObjects_ = false;
    bool hasFlattenedObjects_ = false;
};
