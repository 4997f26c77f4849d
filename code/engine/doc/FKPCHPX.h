// One character property page (a CHPX FKP of 512 bytes in "WordDocument"): its runs, and the
// pictures, data records and embedded-object fields found at the first character of its runs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/doc/CharacterPropertyExceptions.h"
#include "engine/doc/PieceTable.h"

class DataStream;
class FieldTable;
class FileShapeAddress;
class ISettings;
class MainStream;
class OLEStorage;
namespace qvng {
class IProgress;
}

struct EmbeddedObjectEntry {
    std::unique_ptr<CharacterPropertyExceptions> record; // holds the object number
    std::uint32_t fieldBegin = 0;
    bool isIcon = false;
    bool isPackage = false;
};

class FKPCHPX {
public:
    // lastPosition is the document's last examined text position, carried from page to page.
    FKPCHPX(OLEStorage& source, MainStream& main, DataStream& data, const PieceTable& pieces, std::int32_t pn,
            const FileShapeAddress& address, std::uint32_t& lastPosition);

    const std::vector<std::unique_ptr<CharacterPropertyExceptions>>& pictures() const { return pictures_; }
    const std::vector<EmbeddedObjectEntry>& embeddedObjects() const { return embedded_; }
    std::size_t runCount() const { return chpxPositions_.size(); }
    // std::out_of_range outside the runs.
    std::uint32_t chpxPosition(std::size_t run) const { return chpxPositions_.at(run); }
    // The first character of the run; 0 when the run lies past "WordDocument".
    std::uint8_t firstCharacter(std::size_t run) const;
    // The numbers of the objects whose EMBED fields the table flattened.
    void collectFlattenedObjectIds(const FieldTable& fields, std::vector<std::int32_t>& ids) const;

    std::uint64_t pictureWork() const;
    bool optimizePictures(double pixelsX, double pixelsY, double unitsX, double unitsY, const ISettings& settings,
                          qvng::IProgress& progress);
    void fixStoreShapeSizes(const StoreEntryList& entries) const;
    void writeData(bool onlyChanged);

private:
    void walkRuns(std::uint32_t& lastPosition);
    void addPicture(std::size_t run, bool skipParse);
    void addEmbeddedObject(std::size_t run, std::uint32_t fieldBegin);

    OLEStorage& source_;
    DataStream& data_;
    std::vector<std::unique_ptr<CharacterPropertyExceptions>> pictures_;
    std::vector<EmbeddedObjectEntry> embedded_;
    const PieceTable& pieces_;
    MainStream& main_;
    std::vector<std::uint32_t> rgfc_;
    std::vector<std::uint32_t> chpxPositions_;
    const FileShapeAddress& address_;
};
