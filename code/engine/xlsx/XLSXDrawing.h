// The handler of one DrawingML drawing part of a sheet (xl/drawings/drawing1.xml): records every
// picture the drawing shows, as a picture object (xdr:pic) or as the picture fill of a shape, with
// the rectangle the picture's own transform gives and the crop it applies. Each distinct media
// part becomes one picture of the package, however many elements show it.
//
// The part is never rewritten: workbook pictures are not cropped, and a media part that gets a
// new name is re-pointed in the drawing's relationships part by the driver.
#pragma once

#include <memory>

#include "engine/package/CommonUtilityXML.h"

class XLSXDrawing : public CommonUtilityXML {
public:
    XLSXDrawing(std::u16string partName, const ISettings* settings, qvng::IProgress* progress);
    ~XLSXDrawing() override;

    // Only the picture use list is filled; the other lists stay as they are.
    void collect(IOptimizableStream& package, ZipCompression& zip, std::vector<PictureUse>& uses,
                 std::vector<std::shared_ptr<NestedInfo>>& nestedInfos, std::vector<EmbeddedObjectRecord>& objects,
                 std::vector<EmbeddedObjectRecord>& secondObjects, ICreateOptimizableImage& factory) override;
    void collectNestedPackages(std::vector<std::shared_ptr<NestedInfo>>&) override {}

private:
    // Records the picture the element shows; the display rectangle comes from the frame element,
    // whose enclosing groups are applied.
    void collectOne(const xercesc::DOMElement* element, const xercesc::DOMElement* frame, std::int32_t index,
                    std::int32_t count, std::vector<PictureUse>& uses);
};
