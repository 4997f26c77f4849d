#include "engine/docx/DOCXBase.h"

#include "engine/ooxml/OOXMLNames.h"
#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/VMLStyle.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/package/IOptimizableStream.h"
#include "engine/package/Locator.h"
#include "engine/picture/ICreateOptimizableImage.h"
#include "engine/vml/VMLCrop.h"
#include "engine/vml/VMLNames.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"
#include "engine/zip/ZipCompression.h"

using namespace xercesc;

DOCXBase::DOCXBase(std::u16string partName, const ISettings* settings, qvng::IProgress* progress)
    : CommonUtilityXML(std::move(partName), settings, progress) {}

DOCXBase::~DOCXBase() = default;

void DOCXBase::collect(IOptimizableStream& package, ZipCompression& zip, std::vector<PictureUse>& uses,
                       std::vector<std::shared_ptr<NestedInfo>>&, std::vector<EmbeddedObjectRecord>&,
                       std::vector<EmbeddedObjectRecord>&, ICreateOptimizableImage& factory) {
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
    const auto count = static_cast<std::int32_t>(drawings.size());
    ZipCompression& z = zip();
    for (std::int32_t i = 0; i < count; ++i) {
        const DOMElement* drawing = drawings[static_cast<std::size_t>(i)];
        PictureUse use;
        use.relationshipId = blipRelationshipId(drawing);
        if (use.relationshipId.empty()) continue;
        use.mediaPartName = targetOf(use.relationshipId);
        z.open();
        if (use.mediaPartName.empty() || !z.exists(use.mediaPartName)) continue;
        const QVRectangle crop = readSrcRect(drawing);
        const QVRectangle display = displayRectangle(drawing);
        if (display.isZero()) continue;
        use.owningPartName = partName();
        use.locator = locatorText(i, count, locator::kPicture);
        use.colourChange = hasColourChange(drawing);
        findOrCreatePicture(use, crop, display, uses);
        uses.push_back(std::move(use));
    }
}

void DOCXBase::collectVMLPictures(std::vector<PictureUse>& uses) {
    auto picts = xml::elementsNS(document(), wordml::kMainNs, u"pict");
    const auto count = static_cast<std::int32_t>(picts.size());
    ZipCompression& z = zip();
    for (std::int32_t i = 0; i < count; ++i) {
        const DOMElement* pict = picts[static_cast<std::size_t>(i)];
        if (hasOLEObject(pict)) continue;
        PictureUse use;
        QVRectangle crop;
        use.relationshipId = readImageDataRef(pict, crop);
        if (use.relationshipId.empty()) continue;
        use.mediaPartName = targetOf(use.relationshipId);
        z.open();
        if (use.mediaPartName.empty() || !z.exists(use.mediaPartName)) continue;
        QVRectangle display;
        if (!readShapeSize(pict, u"shape", display) || display.isZero()) continue;
        use.owningPartName = partName();
        use.locator = locatorText(i, count, locator::kVmlPicture);
        findOrCreatePicture(use, crop, display, uses);
        uses.push_back(std::move(use));
    }
}

bool DOCXBase::readShapeSize(const DOMElement* element, const char16_t* shapeName, QVRectangle& size) {
    const DOMElement* shape = xml::firstElementNS(element, vml::kVmlNs, shapeName);
    if (!shape) return false;
    const std::u16string style = getAttributeText(shape->getAttributes(), u"style", u"");
    size = QVRectangle(0, 0, vmlWidth(style), vmlHeight(style));
    return true;
}

std::u16string DOCXBase::readImageDataRef(const DOMElement* element, QVRectangle& crop) {
    crop = QVRectangle();
    auto found = xml::elementsNS(element, vml::kVmlNs, u"imagedata");
    if (found.size() != 1) return {};
    crop = vml::readVMLCrop(found.front());
    return getAttributeText(found.front()->getAttributes(), u"id", ooxml::kOfficeRelationshipsNs);
}

bool DOCXBase::hasOLEObject(const DOMElement* element) {
    return xml::firstElementNS(element, vml::kOfficeNs, u"OLEObject") != nullptr;
}

void DOCXBase::readOLEObject(const DOMElement* element, EmbeddedObjectRecord& record) {
    const DOMElement* object = xml::firstElementNS(element, vml::kOfficeNs, u"OLEObject");
    if (!object) return;
    const DOMNamedNodeMap* attributes = object->getAttributes();
    record.objectRelationshipId = getAttributeText(attributes, u"id", ooxml::kOfficeRelationshipsNs);
    if (getAttributeText(attributes, u"DrawAspect", u"") == u"Icon" ||
        getAttributeText(attributes, u"ProgID", u"") == u"Package")
        record.shownAsIcon = true;
    record.objectTarget = record.objectRelationshipId.empty() ? std::u16string()
                                                               : targetOf(record.objectRelationshipId);
    record.keepAsObject = officeKindForExtension(record.objectTarget) != 0;
}

std::u16string DOCXBase::targetOf(const std::u16string& id) {
    if (!relsLooked_) {
        const std::u16string relsName = relsPathOf(partName());
        ZipCompression& z = zip();
        z.open();
        if (z.exists(relsName)) rels_ = std::make_unique<XMLPart>(relsName, z);
        relsLooked_ = true;
    }
    // A part without a relationships part points nowhere.
    return rels_ ? rels_->targetForId(id) : std::u16string();
}

void DOCXBase::registerPicture(PictureUse& use) {
    const std::int32_t type = pictureTypeOf(use, zip());
    auto source = std::make_shared<TempFile>();
    ZipCompression& z = zip();
    z.open();
    z.extractEntry(use.mediaPartName, *source);
    z.endRead();
    std::unique_ptr<IOptimizableImage> picture(factory_->create(type, source, false));
    use.pictureIndex = package_->addPicture(std::move(picture));
}

void DOCXBase::findOrCreatePicture(PictureUse& use, const QVRectangle& crop, const QVRectangle& display,
                                   const std::vector<PictureUse>& uses) {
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
        registerPicture(use);
    }
    use.placementIndex = package_->picture(use.pictureIndex).addPlacement(crop, display);
}

void DOCXBase::findOrCreatePreview(PictureUse& preview, const QVRectangle& crop, const QVRectangle& display,
                                   std::initializer_list<const std::vector<EmbeddedObjectRecord>*> lists) {
    const PictureUse* earlier = nullptr;
    for (const auto* list : lists) {
        for (const auto& other : *list)
            if (other.preview.pictureType != 1 && other.preview.mediaPartName == preview.mediaPartName) {
                earlier = &other.preview;
                break;
            }
        if (earlier) break;
    }
    if (earlier) preview.pictureIndex = earlier->pictureIndex;
    else registerPicture(preview);
    preview.placementIndex = package_->picture(preview.pictureIndex).addPlacement(crop, display);
}
