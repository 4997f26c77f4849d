/*
 * Finds the pictures of one Word part by walking its w:drawing and w:pict elements. An element
 * must yield a relationship id, an existing media part and a non-zero display size; failing any of
 * these it is passed over. What remains is registered through findOrCreatePicture and appended to
 * the caller's use list. The static readers for shape size, image reference and OLE data also
 * serve DOCXDocument, which builds its object records from them.
 */
#include "engine/docx/DOCXBase.h"

#include "engine/ooxml/OOXMLNames.h"
#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/VMLStyle.h"
#include "engine/package/IOptimizableStream.h"
#include "engine/package/Locator.h"
#include "engine/picture/IOptimizableImage.h"
#include "engine/vml/VMLCrop.h"
#include "engine/vml/VMLNames.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"

using namespace xercesc;

DOCXBase::DOCXBase(std::u16string partName, const ISettings* settings, qvng::IProgress* progress)
    : CommonUtilityXML(std::move(partName), settings, progress) {}

DOCXBase::~DOCXBase() = default;

void DOCXBase::collect(IOptimizableStream& package, ZipCompression& zip, std::vector<PictureUse>& uses,
                       std::vector<std::shared_ptr<NestedInfo>>&, std::vector<EmbeddedObjectRecord>&,
                       std::vector<EmbeddedObjectRecord>&, ICreateOptimizableImage& factory) {
    // Binding comes first because loading the part and resolving its targets work through the
    // bound package and zip.
    bind(&package, &zip, &factory);
    loadPart();
    collectPictures(uses);
}

void DOCXBase::collectPictures(std::vector<PictureUse>& uses) {
    collectDrawingPictures(uses);
    collectVMLPictures(uses);
}

void DOCXBase::collectDrawingPictures(std::vector<PictureUse>& uses) {
    auto drawings = xml::elementsNS(document(), wordml::kMainNs, u"drawing");
    // The count covers every w:drawing, including those skipped below, and i is the position among
    // them. With four drawings of which the first two are usable, the locators are pic:0:4 and
    // pic:1:4.
    const auto count = static_cast<std::int32_t>(drawings.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const DOMElement* drawing = drawings[static_cast<std::size_t>(i)];
        PictureUse use;
        use.relationshipId = blipRelationshipId(drawing);
        if (use.relationshipId.empty()) continue;
        if (!resolveMediaPart(use)) continue;
        const QVRectangle crop = readSrcRect(drawing);
        const QVRectangle display = displayRectangle(drawing);
        if (display.isZero()) continue;
        use.owningPartName = partName();
        use.locator = locatorText(i, count, locator::kPicture);
        use.colourChange = hasColourChange(drawing);
        // Receives the uses recorded so far, to find one showing the same picture, and fills in
        // this use's indices. It must therefore run before the use is moved into the list.
        findOrCreatePicture(use, crop, display, uses);
        uses.push_back(std::move(use));
    }
}

void DOCXBase::collectVMLPictures(std::vector<PictureUse>& uses) {
    auto picts = xml::elementsNS(document(), wordml::kMainNs, u"pict");
    const auto count = static_cast<std::int32_t>(picts.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const DOMElement* pict = picts[static_cast<std::size_t>(i)];
        // A w:pict holding an OLE object is an object preview, which DOCXDocument collects
        // separately. It still counts towards the locator's total.
        if (hasOLEObject(pict)) continue;
        PictureUse use;
        QVRectangle crop;
        use.relationshipId = readImageDataRef(pict, crop);
        if (use.relationshipId.empty()) continue;
        if (!resolveMediaPart(use)) continue;
        QVRectangle display;
        if (!readShapeSize(pict, u"shape", display) || display.isZero()) continue;
        use.owningPartName = partName();
        use.locator = locatorText(i, count, locator::kVmlPicture);
        findOrCreatePicture(use, crop, display, uses);
        uses.push_back(std::move(use));
    }
}

// Leaves size untouched when it returns false. A style of width:72pt;height:36pt gives (0, 0, 1,
// 0.5), as 72 points make an inch.
bool DOCXBase::readShapeSize(const DOMElement* element, const char16_t* shapeName, QVRectangle& size) {
    const DOMElement* shape = xml::firstElementNS(element, vml::kVmlNs, shapeName);
    if (!shape) return false;
    const std::u16string style = getAttributeText(shape->getAttributes(), u"style", u"");
    size = QVRectangle(0, 0, vmlWidth(style), vmlHeight(style));
    return true;
}

std::u16string DOCXBase::readImageDataRef(const DOMElement* element, QVRectangle& crop) {
    // Reset first, so a caller never sees a crop left from an earlier element.
    crop = QVRectangle();
    auto found = xml::elementsNS(element, vml::kVmlNs, u"imagedata");
    // With several v:imagedata it is unclear which one is shown, so the result is the same as for
    // none: an empty id and no crop.
    if (found.size() != 1) return {};
    crop = vml::readVMLCrop(found.front());
    return getAttributeText(found.front()->getAttributes(), u"id", ooxml::kOfficeRelationshipsNs);
}

bool DOCXBase::hasOLEObject(const DOMElement* element) {
    return xml::firstElementNS(element, vml::kOfficeNs, u"OLEObject") != nullptr;
}

void DOCXBase::readOLEObject(const DOMElement* element, EmbeddedObjectRecord& record) {
    const DOMElement* object = xml::firstElementNS(element, vml::kOfficeNs, u"OLEObject");
    // Without an OLE object the record keeps the values it came with.
    if (!object) return;
    const DOMNamedNodeMap* attributes = object->getAttributes();
    record.objectRelationshipId = getAttributeText(attributes, u"id", ooxml::kOfficeRelationshipsNs);
    // Either sign is enough: an Icon aspect, or the ProgID Package. The flag is set here but never
    // cleared.
    if (getAttributeText(attributes, u"DrawAspect", u"") == u"Icon" ||
        getAttributeText(attributes, u"ProgID", u"") == u"Package")
        record.shownAsIcon = true;
    record.objectTarget = record.objectRelationshipId.empty() ? std::u16string()
                                                               : targetOf(record.objectRelationshipId);
    // Decided by the target's extension: Sheet1.xlsx is an Office package and is kept as an
    // object, while oleObject1.bin is not.
    record.keepAsObject = officeKindForExtension(record.objectTarget) != 0;
}
