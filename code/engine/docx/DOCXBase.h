// Base of the handlers of one XML part of a Word package (the document, a header or a footer):
// finds the pictures the part shows through DrawingML (w:drawing) and through VML (w:pict with
// v:imagedata), with the rectangle they are shown in and the crop they apply, and registers each
// with the package. Crops are read, never written: a Word package's pictures are not cropped, so
// no handler rewrites its part.
//
// Zip, parse and temporary-file failures pass to the caller; elements that lack what a step needs
// are skipped without a report.
#pragma once

#include <memory>

#include "engine/package/CommonUtilityXML.h"

namespace wordml {
inline constexpr char16_t kMainNs[] = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr char16_t kWordNs[] = u"urn:schemas-microsoft-com:office:word";
} // namespace wordml

class DOCXBase : public CommonUtilityXML {
public:
    DOCXBase(std::u16string partName, const ISettings* settings, qvng::IProgress* progress);
    ~DOCXBase() override;

    // Binds, loads the part and collects its pictures; only the picture use list is filled.
    void collect(IOptimizableStream& package, ZipCompression& zip, std::vector<PictureUse>& uses,
                 std::vector<std::shared_ptr<NestedInfo>>& nestedInfos, std::vector<EmbeddedObjectRecord>& objects,
                 std::vector<EmbeddedObjectRecord>& secondObjects, ICreateOptimizableImage& factory) override;

    void collectPictures(std::vector<PictureUse>& uses);
    void collectDrawingPictures(std::vector<PictureUse>& uses);
    void collectVMLPictures(std::vector<PictureUse>& uses);

    // Size of the first v:shape (or, when asked, v:rect) below the element: (0, 0, width, height)
    // in inches; nothing when the element has no such shape.
    static bool readShapeSize(const xercesc::DOMElement* element, const char16_t* shapeName, QVRectangle& size);
    // The r:id and crop of the element's only v:imagedata; an empty id without exactly one.
    static std::u16string readImageDataRef(const xercesc::DOMElement* element, QVRectangle& crop);
    static bool hasOLEObject(const xercesc::DOMElement* element);

protected:
    // Fills the object fields from the element's first o:OLEObject.
    void readOLEObject(const xercesc::DOMElement* element, EmbeddedObjectRecord& record);
};
