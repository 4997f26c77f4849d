// One special character of the text whose properties point outside "WordDocument": an inline
// picture (a PICF record in "Data" with its shape and picture store entry), another data record,
// or an embedded object (the number of its storage in "ObjectPool").
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/officedrawing/Blip.h"
#include "engine/officedrawing/DrawingShapes.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/records/RecordList.h"

class DataStream;
class FileShapeAddress;
class MainStream;

class CharacterPropertyExceptions {
public:
    static constexpr std::uint32_t kPicfHeadSize = 36;

    // Short form: the SPRM scan only (embedded objects: picLocation is the object number).
    CharacterPropertyExceptions(MainStream& main, std::uint32_t chpxPosition);
    // Reads the picture or data record the CHPX points at. Failures inside a picture's shape
    // container or its BLIP header pass on.
    CharacterPropertyExceptions(MainStream& main, DataStream& data, std::uint32_t chpxPosition, bool skipParse,
                                const FileShapeAddress& address);
    ~CharacterPropertyExceptions();

    std::uint32_t objectNumber() const { return picLocation_; }
    bool isPicture() const { return isPicture_; }
    bool skipParse() const { return skipParse_; }
    bool isOptimizable() const { return isPicture_ && !skipParse_; }
    // Whether the operand is a "Data" offset that writeData moves.
    bool referencesData() const { return isPicture_ || dataRecordFits_; }
    std::uint32_t picLocationPosition() const { return picLocationPosition_; }
    Blip& blip() { return blip_; }
    FileBlipStoreEntry& entry() { return entry_; }
    const ShapeList& shapes() const { return shapes_; }

    // Lends this picture's display size to default-sized shapes of the document's store.
    void fixStoreShapeSizes(const StoreEntryList& entries) const;
    // Appends the record to the new "Data" and moves the operand in "WordDocument" to it. With
    // onlyChanged, only optimised pictures are written (the old "Data" was kept whole).
    void writeData(bool onlyChanged);

private:
    void readShapeContainer(const FileShapeAddress& address);
    void readDataLength();

    Blip blip_;
    bool dataRecordFits_ = false;
    bool skipParse_ = false;
    std::array<std::uint8_t, kPicfHeadSize> picf_{};
    FileBlipStoreEntry entry_;
    bool isOle_ = false;
    DataStream* data_ = nullptr;
    std::uint32_t picLocation_ = 0;
    std::uint32_t picLocationPosition_ = 0;
    bool isPicture_ = false;
    MainStream& main_;
    ShapeList shapes_;
    RecordList records_;
    std::uint32_t shapeContainerSize_ = 0;
    std::uint32_t dataLength_ = 0;
};
