// One shape of an Office drawing as the picture optimisation sees it ([MS-ODRAW] OfficeArtFOPT and
// its neighbours): the shape's primary property table, its anchor rectangle scaled by its enclosing
// groups, its rotation, its shape id and flags, and whether a tertiary table marks its picture as
// one never to change. The table can be changed (crop fractions, flattening an OLE shape) and
// written back into the record list, resizing the FOPT record and every enclosing container.
//
// The FOPT and FSP records belong to the host's record list and must outlive the shape; after
// writeBack and flattenOleShape they take their bodies from this object, which must then live
// until they are written.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/metafile/QVIntRectangle.h"

class IClientAnchorReader;
class InputStream;
class Record;
class RecordList;

class ShapeProperties {
public:
    struct Property {
        std::uint16_t word = 0; // id in bits 0-13, BLIP-id flag 0x4000, complex flag 0x8000
        std::uint32_t value = 0;
        std::vector<std::uint8_t> data; // the complex data, for complex properties
        std::uint16_t id() const;
        bool isComplex() const;
    };
    struct Crop {
        std::int32_t left = 0, top = 0, right = 0, bottom = 0; // 16.16 fractions
        bool present = false;                                  // any of the four is in the table
    };

    // Reads the table at the FOPT's body, then looks at the records that follow it in the stream
    // for the tertiary table and the anchor: a ClientAnchor through the reader, a ChildAnchor as
    // the reader decides; the rectangle is (0, 0, default width, default height) without one.
    // A table whose entries or complex data run past its length throws PropertySizeException
    // ("Container length overrun") once a picture property was read, else BadPropertyRecordException;
    // stream failures pass on.
    ShapeProperties(InputStream& stream, Record& fopt, Record* fsp, std::int32_t defaultWidth,
                    std::int32_t defaultHeight, double scaleX, double scaleY,
                    IClientAnchorReader* anchorReader);
    virtual ~ShapeProperties();
    ShapeProperties(const ShapeProperties&) = delete;
    ShapeProperties& operator=(const ShapeProperties&) = delete;

    // The store index (from 1) of the picture the shape shows: pib, else fillBlip when a picture
    // fillType came before it; -1 when neither.
    std::int32_t blipIndex() const;
    // The anchor times the group scales, rounded half away from zero.
    QVIntRectangle displayRect() const;
    const QVIntRectangle& anchor() const { return anchor_; }
    void setAnchor(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

    Crop getCrop() const;
    // Fractions of the picture's width (left, right) and height (top, bottom).
    void setCrop(double left, double top, double right, double bottom);
    // Value x * 65536 cut toward zero: an existing entry takes it; a missing one is added only
    // when x is not 0.
    void setFraction(std::uint16_t id, double x);
    // Keeps the table ordered by id; the FOPT's instance counts the entries.
    void insertProperty(std::uint16_t word, std::uint32_t value);
    // Removes the first entry with the id, its complex data with it.
    void removeProperty(std::uint16_t id);

    bool hasProperty(std::uint16_t id) const;
    // The value of the first entry with the id.
    std::optional<std::uint32_t> propertyValue(std::uint16_t id) const;
    // The first entry with the id has the value.
    bool hasPropertyValue(std::uint16_t id, std::uint32_t value) const { return propertyValue(id) == value; }
    // Both shapes have a pib of the same value.
    bool sharesPictureWith(const ShapeProperties& other) const;
    bool hasTransparentColour() const;
    bool hasFixedAspectPictureFill() const;
    bool hasMetroBlob() const { return metroBlob_; }
    std::int32_t shapeId() const { return shapeId_; }
    std::uint32_t shapeFlags() const { return shapeFlags_; }
    bool isForFsp(const Record& fsp) const { return fsp_ == &fsp; }
    bool isChanged() const { return changed_; }
    const std::vector<Property>& properties() const { return properties_; }

    // Remembers the ids of the table as read.
    void recordInitialProperties();
    // For a changed table (Excel, which cannot take new properties): removes every crop property
    // that was not in the table as read; any other new property throws Exception "A property that
    // was not in the original file has been unexpectedly added to the optimized file (pid=N).".
    void dropAddedCropProperty();
    // A flattened embedded object becomes a plain picture: pictureId goes, and the FSP loses its
    // OLE-shape flag.
    void flattenOleShape();
    // For a changed table whose FOPT is in the list: gives the FOPT the new table as its body and
    // length, and every enclosing container the change of length, which is returned.
    std::int64_t writeBack(RecordList& records);

private:
    void readTable(InputStream& stream);
    void readNeighbours(InputStream& stream, IClientAnchorReader* anchorReader);
    std::vector<Property>::iterator findFirst(std::uint16_t id);
    std::vector<Property>::const_iterator findFirst(std::uint16_t id) const;

    QVIntRectangle anchor_;
    std::vector<Property> properties_;
    std::uint32_t tableLength_ = 0;
    bool changed_ = false;
    Record* fopt_;
    std::vector<std::uint8_t> newBody_;
    double rotation_ = 0;
    std::int32_t shapeId_ = 0;
    std::uint32_t shapeFlags_ = 0;
    std::uint8_t fspBody_[8] = {};
    Record* fsp_;
    double scaleX_;
    double scaleY_;
    bool metroBlob_ = false;
    std::vector<std::uint16_t> initialIds_;
};
