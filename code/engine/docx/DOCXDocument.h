// The handler of the main document part of a Word package: its pictures as any part's, and also
// the Office packages embedded in it (optimised as packages of their own) and its embedded OLE
// objects, w:object elements and w:pict elements holding an o:OLEObject, with their previews.
#pragma once

#include "engine/docx/DOCXBase.h"
#include "engine/package/IOptimizableStream.h"

class DOCXDocument : public DOCXBase {
public:
    DOCXDocument(std::u16string partName, const ISettings* settings, const SettingsMap* settingsMap,
                 qvng::IProgress* progress);
    ~DOCXDocument() override;

    // Pictures, nested packages, w:object objects (first list), w:pict objects (second list).
    void collect(IOptimizableStream& package, ZipCompression& zip, std::vector<PictureUse>& uses,
                 std::vector<std::shared_ptr<NestedInfo>>& nestedInfos, std::vector<EmbeddedObjectRecord>& objects,
                 std::vector<EmbeddedObjectRecord>& secondObjects, ICreateOptimizableImage& factory) override;
    void collectNestedPackages(std::vector<std::shared_ptr<NestedInfo>>& nestedInfos) override;
    void collectObjects(std::vector<EmbeddedObjectRecord>& objects);
    void collectPictObjects(const std::vector<EmbeddedObjectRecord>& objects,
                            std::vector<EmbeddedObjectRecord>& pictObjects);

private:
    // The object's preview from the element's only v:imagedata: relationship, crop, media part,
    // owner and locator. False when the element has none or several.
    bool readPreview(const xercesc::DOMElement* element, std::int32_t index, std::int32_t count, std::int32_t kind,
                     EmbeddedObjectRecord& record);

    const SettingsMap* settingsMap_;
};
