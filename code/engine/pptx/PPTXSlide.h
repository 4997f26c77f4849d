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

#include <map>
#include <memory>
#include <string>
#include <utility>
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

    // Writes each new crop into the a:srcRect of the element its use was read from (a p:pic, a
    // shape's picture fill or the background, told apart by the use's locator), loading the part
    // once and storing it once when anything changed. An empty crop removes the a:srcRect; a side
    // of 0 disappears.
    void writeCrops(ZipCompression& zip, const std::vector<std::pair<PictureUse, QVRectangle>>& crops);
    // Writes the crop into the object's VML shape.
    void writePreviewCrop(ZipCompression& zip, const EmbeddedObjectRecord& record, const QVRectangle& crop);
    // Replaces the object's graphic frame by a p:pic that shows the preview, then removes the
    // object's VML shape and the VML drawing's relationship to the preview.
    void replaceFrameWithPicture(ZipCompression& zip, const EmbeddedObjectRecord& record, const QVRectangle& crop);

protected:
    bool takesPackageResolution() const override { return true; }

private:
    void picturePass(std::vector<PictureUse>& uses);
    void shapeFillPass(std::vector<PictureUse>& uses);
    void backgroundPass(std::vector<PictureUse>& uses);
    void objectPass(std::vector<EmbeddedObjectRecord>& objects);

    // The relationship, media part, crop and colour change of the element's blip, when the
    // package has the part.
    bool readBlip(const xercesc::DOMElement* element, PictureUse& use, QVRectangle& crop);
    // Where the element is shown: its own transform (enclosing groups applied from groupsFrom on),
    // or the rectangle of its placeholder in the slide's layout. False when neither is known.
    bool placement(const xercesc::DOMElement* element, const xercesc::DOMNode* groupsFrom, QVRectangle& rectangle);
    void registerUse(std::vector<PictureUse>& uses, PictureUse& use, const QVRectangle& crop,
                     const QVRectangle& rectangle, std::int32_t index, std::int32_t count, std::int32_t kind);
    void readFrame(const xercesc::DOMElement* frame, EmbeddedObjectRecord& record);
    // False when the element is not found (or nothing needs changing). lists: the elements of
    // each locator kind, filled on first use.
    bool writeCrop(const PictureUse& use, const QVRectangle& crop,
                   std::map<std::int32_t, std::vector<xercesc::DOMElement*>>& lists);

    const SettingsMap* settingsMap_;
    double slideWidth_;
    double slideHeight_;
    VMLDrawingPart vml_;
};
