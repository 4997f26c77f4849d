/*
 * Extends the picture search with the embedded content of the main document part. Targets with an
 * Office extension are extracted to temporary files and added to the package as nested packages,
 * while w:object and w:pict elements with an OLE object become records with a preview. One
 * embedded workbook can thus appear both as a nested package and as an object record. Previews are
 * registered against the object lists, not the picture uses, so a picture shown both ways gets two
 * entries.
 */
#include "engine/docx/DOCXDocument.h"

#include "engine/ooxml/OOXMLNames.h"
#include "engine/ooxml/PartNames.h"
#include "engine/package/Locator.h"
#include "engine/vml/VMLNames.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"
#include "engine/zip/ZipCompression.h"

using namespace xercesc;

DOCXDocument::DOCXDocument(std::u16string partName, const ISettings* settings, const SettingsMap* settingsMap,
                           qvng::IProgress* progress)
    : DOCXBase(std::move(partName), settings, progress), settingsMap_(settingsMap) {}

DOCXDocument::~DOCXDocument() = default;

void DOCXDocument::collect(IOptimizableStream& package, ZipCompression& zip, std::vector<PictureUse>& uses,
                           std::vector<std::shared_ptr<NestedInfo>>& nestedInfos,
                           std::vector<EmbeddedObjectRecord>& objects, std::vector<EmbeddedObjectRecord>& secondObjects,
                           ICreateOptimizableImage& factory) {
    bind(&package, &zip, &factory);
    loadPart();
    // The order matters at the end: collectPictObjects searches the records of collectObjects for
    // previews to share, so it must come after it.
    collectDrawingPictures(uses);
    collectVMLPictures(uses);
    collectNestedPackages(nestedInfos);
    collectObjects(objects);
    collectPictObjects(objects, secondObjects);
}

void DOCXDocument::collectNestedPackages(std::vector<std::shared_ptr<NestedInfo>>& nestedInfos) {
    ZipCompression& z = zip();
    // Goes through the OLE objects directly, whether a w:object or a w:pict holds them.
    for (const DOMElement* object : xml::elementsNS(document(), vml::kOfficeNs, u"OLEObject")) {
        const std::u16string id = getAttributeText(object->getAttributes(), u"id", ooxml::kOfficeRelationshipsNs);
        if (id.empty()) continue;
        const std::u16string target = targetOf(id);
        if (officeKindForExtension(target) == 0) continue;
        // A package part that is missing stays an object the package cannot optimise.
        z.open();
        // Skips just the nested package; collectObjects may still record the object itself.
        if (!z.exists(target)) continue;
        auto info = std::make_shared<NestedInfo>();
        info->partName = target;
        // The info owns both temporary files, so they last as long as someone holds the info.
        info->sourceFile = std::make_shared<TempFile>();
        info->outputFile = std::make_shared<TempFile>();
        z.open();
        z.extractEntry(target, *info->sourceFile);
        z.endRead();
        // Runs once the source file has been extracted, since the nested package is read from it.
        // If this throws, the info is not added to the list.
        package_->addEmbeddedPackage(*info, target, *progress_, *settingsMap_);
        nestedInfos.push_back(std::move(info));
    }
}

bool DOCXDocument::readPreview(const DOMElement* element, std::int32_t index, std::int32_t count, std::int32_t kind,
                               EmbeddedObjectRecord& record) {
    QVRectangle crop;
    record.preview.relationshipId = readImageDataRef(element, crop);
    // An empty id is ambiguous: there may be no single v:imagedata, or one without a relationship.
    // Counting again tells them apart, because only the first case rejects the object.
    if (xml::elementsNS(element, vml::kVmlNs, u"imagedata").size() != 1) return false;
    record.previewCrop = crop;
    record.preview.mediaPartName =
        record.preview.relationshipId.empty() ? std::u16string() : targetOf(record.preview.relationshipId);
    record.preview.owningPartName = partName();
    record.preview.locator = locatorText(index, count, kind);
    // An object whose preview part is missing is skipped, as in presentations.
    if (record.preview.mediaPartName.empty()) return true;
    zip().open();
    return zip().exists(record.preview.mediaPartName);
}

void DOCXDocument::collectObjects(std::vector<EmbeddedObjectRecord>& objects) {
    auto elements = xml::elementsNS(document(), wordml::kMainNs, u"object");
    const auto count = static_cast<std::int32_t>(elements.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const DOMElement* element = elements[static_cast<std::size_t>(i)];
        if (!hasOLEObject(element)) continue;
        EmbeddedObjectRecord record;
        readOLEObject(element, record);
        // An object whose relationship can't be resolved is dropped here; collectPictObjects has
        // no such test.
        if (record.objectTarget.empty()) continue;
        if (!readPreview(element, i, count, locator::kWordObject, record)) continue;
        QVRectangle display;
        // Tries v:shape first and falls back to v:rect. An object with neither has no known
        // display size and is skipped.
        if (!readShapeSize(element, u"shape", display) && !readShapeSize(element, u"rect", display)) continue;
        // A preview of type 1 gets no picture, yet its record is still added.
        // DOCX::writeBackObjectPreview repeats this test before using the index.
        if (pictureTypeOf(record.preview, zip()) != 1)
            findOrCreatePreview(record.preview, record.previewCrop, display, {&objects}, false);
        objects.push_back(std::move(record));
    }
}

void DOCXDocument::collectPictObjects(const std::vector<EmbeddedObjectRecord>& objects,
                                      std::vector<EmbeddedObjectRecord>& pictObjects) {
    auto elements = xml::elementsNS(document(), wordml::kMainNs, u"pict");
    const auto count = static_cast<std::int32_t>(elements.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const DOMElement* element = elements[static_cast<std::size_t>(i)];
        if (!hasOLEObject(element)) continue;
        EmbeddedObjectRecord record;
        readOLEObject(element, record);
        if (!readPreview(element, i, count, locator::kWordPictObject, record)) continue;
        QVRectangle display;
        // Accepts v:shape alone, without the v:rect fallback of collectObjects.
        if (!readShapeSize(element, u"shape", display)) continue;
        const DOMElement* wrap = xml::firstElementNS(element, wordml::kWordNs, u"wrap");
        const std::u16string wrapType = wrap ? getAttributeText(wrap->getAttributes(), u"type", u"") : std::u16string();
        // Searches both lists, so a preview already used by a w:object is shared and gains another
        // placement.
        if (pictureTypeOf(record.preview, zip()) != 1)
            findOrCreatePreview(record.preview, record.previewCrop, display, {&objects, &pictObjects}, false);
        // Text wrapping forces the object to be kept: square sets the flag, while none or a
        // missing w10:wrap leaves the value from readOLEObject.
        if (!wrapType.empty() && wrapType != u"none") record.keepAsObject = true;
        pictObjects.push_back(std::move(record));
    }
}
