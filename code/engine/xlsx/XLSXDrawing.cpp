#include "engine/xlsx/XLSXDrawing.h"

#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/package/IOptimizableStream.h"
#include "engine/package/Locator.h"
#include "engine/picture/ICreateOptimizableImage.h"
#include "engine/xlsx/WorksheetScanner.h"
#include "engine/xml/XMLStrings.h"
#include "engine/zip/ZipCompression.h"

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
    for (std::int32_t i = 0; i < fillCount; ++i) {
        const DOMNode* parent = fills[static_cast<std::size_t>(i)]->getParentNode();
        if (!parent || parent->getNodeType() != DOMNode::ELEMENT_NODE || xml::str(parent->getLocalName()) != u"spPr")
            continue;
        const auto* shapeProperties = static_cast<const DOMElement*>(parent);
        const DOMNode* shape = shapeProperties->getParentNode();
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
    ZipCompression& z = zip();
    if (!relsLooked_) {
        const std::u16string relsName = relsPathOf(partName());
        z.open();
        if (z.exists(relsName)) rels_ = std::make_unique<XMLPart>(relsName, z);
        relsLooked_ = true;
    }
    // A drawing without a relationships part points nowhere.
    if (rels_) use.mediaPartName = rels_->targetForId(use.relationshipId);
    z.open();
    if (use.mediaPartName.empty() || !z.exists(use.mediaPartName)) return;

    const QVRectangle crop = readSrcRect(element);
    // The frame's only transform is the element's own: a shape holds one a:xfrm, in its spPr.
    const QVRectangle display = displayRectangle(frame);
    use.owningPartName = partName();
    use.locator = locatorText(index, count, locator::kPicture);
    use.colourChange = hasColourChange(element);

    const PictureUse* earlier = nullptr;
    for (const auto& other : uses)
        if (other.mediaPartName == use.mediaPartName) {
            earlier = &other;
            break;
        }
    if (earlier) {
        use.pictureIndex = earlier->pictureIndex;
        use.pictureType = earlier->pictureType;
    } else {
        const std::int32_t type = pictureTypeOf(use, z);
        auto source = std::make_shared<TempFile>();
        z.open();
        z.extractEntry(use.mediaPartName, *source);
        z.endRead();
        std::unique_ptr<IOptimizableImage> picture(factory_->create(type, source, false));
        use.pictureIndex = package_->addPicture(std::move(picture));
    }
    use.placementIndex = package_->picture(use.pictureIndex).addPlacement(crop, display);
    uses.push_back(std::move(use));
}
