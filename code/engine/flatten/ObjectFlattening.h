// Turning embedded OLE objects into their preview pictures, and writing optimised previews back
// into the objects that stay. The presentation driver runs these at save time on its temporary
// copy of the package; what is specific to the part that holds an object (replacing its frame,
// storing a picture under its media name, writing a crop into the VML shape) comes from the
// driver through IObjectFlatteningHost.
//
// Nothing here catches: zip, XML and file failures pass to the caller.
#pragma once

#include <string>
#include <vector>

#include "engine/package/EmbeddedObjectRecord.h"
#include "engine/picture/QVRectangle.h"

class IOptimizableImage;
class IOptimizableStream;
class ISettings;
class ZipCompression;

class IObjectFlatteningHost {
public:
    virtual ~IObjectFlatteningHost() = default;
    // Stores the improved picture for the use (under a new name when its format changed, pointing
    // the use's relationship at it).
    virtual void writeBackPicture(IOptimizableImage& picture, PictureUse& use) = 0;
    // Puts a picture that shows the preview (cropped as given) in the place of the object's frame
    // and removes the object's VML shape and the relationship to its preview.
    virtual void replaceFrameWithPicture(const EmbeddedObjectRecord& record, const QVRectangle& crop) = 0;
    // Writes the crop into the object's VML shape.
    virtual void writePreviewCrop(const EmbeddedObjectRecord& record, const QVRectangle& crop) = 0;
};

// The flattening decision a driver's load makes once its handlers found embedded objects: the
// settings' answer, unless the package never flattens.
bool flatteningDecision(const ISettings& settings, bool packageNeverFlattens);

// Shown as content (not as an icon), not an Office package itself, its VML shape a plain frame,
// and placed by a frame whose position and size are known.
bool isFlattenable(const EmbeddedObjectRecord& record);

class ObjectFlattener {
public:
    ObjectFlattener(ZipCompression& zip, IOptimizableStream& package, IObjectFlatteningHost& host);

    // Every flattenable record becomes a picture (last record first, so the frame positions of
    // the records still to come stay valid); the others get their previews written back. Then VML
    // drawings left without shapes are deleted with their relationships. Returns whether an object
    // was flattened.
    bool flatten(std::vector<EmbeddedObjectRecord>& records);
    // Without flattening: the previews of all records, in list order.
    void writeBackPreviews(std::vector<EmbeddedObjectRecord>& records);
    // One record's improved preview (and its changed crop). A PDF object's preview is left alone
    // unless objects are flattened.
    void writeBackPreview(EmbeddedObjectRecord& record, bool flattening);

private:
    void flattenOne(EmbeddedObjectRecord& record);
    void cleanUp(const std::vector<EmbeddedObjectRecord>& records);
    // The Target text that points from the object's part at the preview picture.
    std::u16string previewTargetFor(const EmbeddedObjectRecord& record);

    ZipCompression& zip_;
    IOptimizableStream& package_;
    IObjectFlatteningHost& host_;
};
