/*
 * Walks a loaded drawing twice, first over its picture elements and then over the blip fills that
 * sit directly in shape properties, and turns what it finds into PictureUse entries. Both passes
 * end in collectOne, which resolves the media part, reads crop and transform, ties the use to a
 * picture and appends it to the caller's list. The package, zip and factory are bound before the
 * part is loaded and the passes begin.
 */
#include "engine/xlsx/XLSXDrawing.h"

#include "engine/package/Locator.h"
#include "engine/xlsx/WorksheetScanner.h"
#include "engine/xml/XMLStrings.h"

using namespace xercesc;

XLSXDrawing::XLSXDrawing(std::u16string partName, const ISettings* settings, qvng::IProgress* progress)
    : CommonUtilityXML(std::move(partName), settings, progress) {}

XLSXDrawing::~XLSXDrawing() = default;

void XLSXDrawing::collect(IOptimizableStream& package, ZipCompression& zip, std::vector<PictureUse>& uses,
                          std::vector<std::shared_ptr<NestedInfo>>&, std::vector<EmbeddedObjectRecord>&,
                          std::vector<EmbeddedObjectRecord>&, ICreateOptimizableImage& factory) {
    bind(&package, &zip, &factory);
    loadPart();

    auto pictures = xml::elementsNS(document(), spreadsheetml::kDrawingNs, u"pic");
    const auto pictureCount = static_cast<std::int32_t>(pictures.size());
    for (std::int32_t i = 0; i < pictureCount; ++i) {
        const DOMElement* pic = pictures[static_cast<std::size_t>(i)];
        collectOne(pic, pic, i, pictureCount, uses);
    }

    // Shapes filled with a picture. The size is read from the shape itself, so that the groups
    // around it scale it as they scale picture objects.
    auto fills = xml::elementsNS(document(), drawingml::kMainNs, u"blipFill");
    const auto fillCount = static_cast<std::int32_t>(fills.size());
    // A picture object's own fill is xdr:blipFill, in another namespace, so it is not met again
    // here. Skipped fills still use up an index: if the middle one of three is not in an spPr, the
    // other two get 0 and 2, with a count of 3.
    for (std::int32_t i = 0; i < fillCount; ++i) {
        const DOMNode* parent = fills[static_cast<std::size_t>(i)]->getParentNode();
        if (xml::localName(parent) != u"spPr") continue;
        const auto* shapeProperties = static_cast<const DOMElement*>(parent);
        const DOMNode* shape = shapeProperties->getParentNode();
        // The cast to DOMElement is valid only for an element node; otherwise the shape properties
        // serve as the frame.
        const auto* frame = shape && shape->getNodeType() == DOMNode::ELEMENT_NODE
                                ? static_cast<const DOMElement*>(shape)
                                : shapeProperties;
        collectOne(shapeProperties, frame, i, fillCount, uses);
    }
}

void XLSXDrawing::collectOne(const DOMElement* element, const DOMElement* frame, std::int32_t index,
                             std::int32_t count, std::vector<PictureUse>& uses) {
    PictureUse use;
    use.relationshipId = blipRelationshipId(element);
    if (use.relationshipId.empty()) return;
    if (!resolveMediaPart(use)) return;

    const QVRectangle crop = readSrcRect(element);
    // The frame's only transform is the element's own: a shape holds one a:xfrm, in its spPr.
    const QVRectangle display = displayRectangle(frame);
    use.owningPartName = partName();
    use.locator = locatorText(index, count, locator::kPicture);
    use.colourChange = hasColourChange(element);

    // Done before the push, so that the list holds only earlier uses and the use has not yet been
    // moved from.
    findOrCreatePicture(use, crop, display, uses);
    uses.push_back(std::move(use));
}
