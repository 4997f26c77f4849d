// The part handler of a presentation: one slide, slide layout or slide master. Its collect pass
// records every picture the part shows (p:pic elements, picture fills of shapes, the background),
// every embedded presentation, document or workbook (nested packages) and every embedded OLE
// object shown through a legacy VML drawing. At save time the same class writes changed crops back
// to the element a use came from and replaces objects' graphic frames by pictures.
//
// A handler is built for one collect call or one save-time operation. Package, zip, factory,
// settings, settings map and progress belong to the caller. Zip, XML and file failures pass to the
// caller; elements that lack what a pass needs are skipped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/package/CommonUtilityXML.h"
#include "engine/package/IOptimizableStream.h"
#include "engine/vml/VMLDrawingPart.h"

class PPTXSlide : public CommonUtilityXML {
public:
    PPTXSlide(std::u16string partName, const ISettings* settings, const SettingsMap* settingsMap,
              qvng::IProgress* progress, double slideWidth, double slideHeight);
    ~PPTXSlide() override;

    // The picture, shape-fill and background passes, the nested packages and the object pass, in
    // that order. The second object list is left untouched.
    void collect(IOptimizableStream& package, ZipCompression& zip, std::vector<PictureUse>& uses,
                 std::vector<std::shared_ptr<NestedInfo>>& nestedInfos, std::vector<EmbeddedObjectRecord>& objects,
                 std::vector<EmbeddedObjectRecord>& secondObjects, ICreateOptimizableImage& factory) override;
    void process(IOptimizableStream& package, ZipCompression& zip, std::vector<PictureUse>& uses,
                 std::vector<std::shared_ptr<NestedInfo>>& nestedInfos, std::vector<EmbeddedObjectRecord>& objects,
                 std::vector<EmbeddedObjectRecord>& secondObjects, ICreateOptimizableImage& factory) {
        collect(package, zip, uses, nestedInfos, objects, secondObjects, factory);
    }
    // Each embedded Office package once per package, built and loaded as a nested package.
    void collectNestedPackages(std::vector<std::shared_ptr<NestedInfo>>& nestedInfos) override;

    // Writes the new crop into the a:srcRect of the element the use was read from (a p:pic, a
    // shape's picture fill or the background, told apart by the use's locator). An empty crop
    // removes the a:srcRect; a side of 0 disappears. The part is stored only when it changed.
    void writeCrop(ZipCompression& zip, const PictureUse& use, const QVRectangle& crop);
    // Writes the crop into the object's VML shape.
    void writePreviewCrop(ZipCompression& zip, const EmbeddedObjectRecord& record, const QVRectangle& crop);
    // Replaces the object's graphic frame by a p:pic that shows the preview, then removes the
    // object's VML shape and the VML drawing's relationship to the preview.
    void replaceFrameWithPicture(ZipCompression& zip, const EmbeddedObjectRecord& record, const QVRectangle& crop);

private:
    struct Found {
        std::u16string mediaPartName;
        std::u16string relationshipId;
        bool colourChange = false;
        QVRectangle crop;
        QVRectangle rectangle;
    };

    void picturePass(std::vector<PictureUse>& uses);
    void shapeFillPass(std::vector<PictureUse>& uses);
    void backgroundPass(std::vector<PictureUse>& uses);
    void objectPass(std::vector<EmbeddedObjectRecord>& objects);

    // The media part the element's blip shows, when the package has it.
    bool readBlip(const xercesc::DOMElement* element, Found& found);
    // Where the element is shown: its own transform (enclosing groups applied from groupsFrom on),
    // or the rectangle of its placeholder in the slide's layout. False when neither is known.
    bool placement(const xercesc::DOMElement* element, const xercesc::DOMNode* groupsFrom, QVRectangle& rectangle);
    void registerUse(std::vector<PictureUse>& uses, const Found& found, std::int32_t index, std::int32_t count,
                     std::int32_t kind);
    void readFrame(const xercesc::DOMElement* frame, EmbeddedObjectRecord& record);
    // Target of a relationship id of this part, or empty.
    std::u16string targetForId(const std::u16string& id);

    const SettingsMap* settingsMap_;
    double slideWidth_;
    double slideHeight_;
    VMLDrawingPart vml_;
    std::unique_ptr<XMLPart> rels_;
};
