// A legacy VML drawing part (ppt/drawings/vmlDrawing1.vml, xl/drawings/vmlDrawing1.vml): one
// v:shape per embedded OLE object, whose v:imagedata shows the object's preview picture through
// the part's own relationships. Finds an object's shape by its shape id, reads the preview and its
// crop, judges whether the shape is a plain picture frame that a DrawingML picture may replace,
// writes a changed crop back, removes shapes and stores the part into the package.
//
// Calling order: construct, load, reads and changes, save when something changed, destroy. The
// zip belongs to the caller and must outlive the object. Parse and zip failures pass to the
// caller; a shape that is not found (or whose imagedata is missing or ambiguous) changes nothing.
#pragma once

#include <memory>
#include <string>

#include <xercesc/dom/DOMElement.hpp>

#include "engine/package/EmbeddedObjectRecord.h"
#include "engine/picture/QVRectangle.h"

class XMLPart;
class ZipCompression;

class VMLDrawingPart {
public:
    VMLDrawingPart();
    ~VMLDrawingPart();
    VMLDrawingPart(const VMLDrawingPart&) = delete;
    VMLDrawingPart& operator=(const VMLDrawingPart&) = delete;

    void load(ZipCompression& zip, const std::u16string& partName);
    // Replaces the part's entry with the serialised document.
    void save();

    // Number of v:shape elements in the whole document.
    int shapeCount() const;

    // Finds the object's shape by the record's shape id and reads it: a presentation's shape gives
    // the preview and the convertibility; a workbook's shape gives its bounds and the preview.
    void readObjectShape(EmbeddedObjectRecord& record, bool workbook);
    // From the shape's only v:imagedata: the preview's relationship id, media part, target text
    // and crop.
    void readPreviewPicture(EmbeddedObjectRecord& record, const xercesc::DOMElement* shape);
    // Sets the record's keep-as-object flag unless the shape is a plain picture frame (a stretched,
    // at most cropped picture without fill, outline, recolouring, text or other extras). A record
    // already kept as an object is not examined.
    void checkConvertible(EmbeddedObjectRecord& record, const xercesc::DOMElement* shape) const;
    // Writes the crop (fractions) into the v:imagedata of the record's shape: a side of 0 removes
    // its attribute, any other side is written in 1/65536 with the suffix "f".
    void writeCrop(const EmbeddedObjectRecord& record, double left, double top, double right, double bottom);
    // Detaches and releases the first shape with the record's shape id.
    void removeShape(const EmbeddedObjectRecord& record);

    // The first v:shape (document order) whose "id" or o:spid equals the shape id; null when none
    // does or the id is empty.
    xercesc::DOMElement* findShape(const std::u16string& shapeId) const;

    static std::u16string shapeIdOf(const xercesc::DOMElement* shape);
    static std::u16string spidOf(const xercesc::DOMElement* shape);
    // Inches from the shape's style: margin-left, margin-top, width and height (missing ones 0).
    static QVRectangle shapeBounds(const xercesc::DOMElement* shape);

    const std::u16string& partName() const { return partName_; }
    xercesc::DOMDocument* document() const;

private:
    // The shape's only v:imagedata, or null.
    static xercesc::DOMElement* onlyImageData(const xercesc::DOMElement* shape);

    std::u16string partName_;
    std::unique_ptr<XMLPart> part_;
    ZipCompression* zip_ = nullptr;
};
