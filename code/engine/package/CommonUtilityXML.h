// Base of every part handler of the Open XML drivers: one XML part of a package (a slide, a
// document, a drawing) as a DOM, and the DrawingML picture questions all formats ask the same way:
// the media relationship of an a:blip, the crop of an a:srcRect, whether a:clrChange recolours the
// picture, and the rectangle an a:xfrm gives once enclosing group transforms are applied.
//
// Geometry leaves here in inches (display rectangles) and as fractions of the picture per side
// (crops). Zip, package, factory, settings and progress are not owned. Zip, parse and temporary-
// file failures pass to the caller.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/package/EmbeddedObjectRecord.h"
#include "engine/package/NestedInfo.h"
#include "engine/package/PictureUse.h"
#include "engine/picture/QVRectangle.h"
#include "engine/streams/TempFile.h"
#include "engine/xml/XMLPlatform.h"

class ICreateOptimizableImage;
class IOptimizableStream;
class ISettings;
class XMLPart;
class ZipCompression;
namespace qvng {
class IProgress;
}

namespace drawingml {
inline constexpr char16_t kMainNs[] = u"http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr char16_t kChartNs[] = u"http://schemas.openxmlformats.org/drawingml/2006/chart";
} // namespace drawingml

class CommonUtilityXML {
public:
    CommonUtilityXML(std::u16string partName, const ISettings* settings, qvng::IProgress* progress);
    virtual ~CommonUtilityXML();
    CommonUtilityXML(const CommonUtilityXML&) = delete;
    CommonUtilityXML& operator=(const CommonUtilityXML&) = delete;

    // The handler's main pass: binds package, zip and factory, loads the part and records every
    // picture use, nested package and embedded object it finds.
    virtual void collect(IOptimizableStream& package, ZipCompression& zip, std::vector<PictureUse>& uses,
                         std::vector<std::shared_ptr<NestedInfo>>& nestedInfos,
                         std::vector<EmbeddedObjectRecord>& objects, std::vector<EmbeddedObjectRecord>& secondObjects,
                         ICreateOptimizableImage& factory) = 0;
    virtual void collectNestedPackages(std::vector<std::shared_ptr<NestedInfo>>& nestedInfos) = 0;

    // Extracts the part from the bound zip and parses it (every call).
    void loadPart();
    void writePart(const std::u16string& path);
    // Writes the document into a new temporary file and replaces the part's entry with it.
    void storePart();

    // The part name a relationship id of this part points at; empty for an unknown id or an
    // external target.
    std::u16string relationshipTarget(const std::u16string& id);

    // r:embed of the element's only a:blip; empty when there is none or more than one.
    std::u16string blipRelationshipId(const xercesc::DOMElement* element) const;
    // The element's only a:srcRect as fractions (l, t, r, b); zero without exactly one. Negative
    // values (a picture shown larger than its frame) are kept.
    QVRectangle readSrcRect(const xercesc::DOMElement* element) const;
    bool hasColourChange(const xercesc::DOMElement* element) const;
    bool hasOffset(const xercesc::DOMElement* element) const;
    // Where the element is shown, in inches, after the transforms of enclosing groups (from the
    // element's parent, or from groupsFrom when given: a shape's picture fill is read from its
    // properties, whose parent is the shape); zero when the element has no single transform with
    // a single offset. Rotation and flips are not read.
    QVRectangle displayRectangle(const xercesc::DOMElement* element,
                                 const xercesc::DOMNode* groupsFrom = nullptr) const;
    bool hasDescendant(const xercesc::DOMElement* element, const std::u16string& ns,
                       const std::u16string& localName) const;

    static std::u16string locatorText(std::int32_t index, std::int32_t count, std::int32_t kind);
    // All four sides round to 0 in 1/100000.
    static bool isEmptyCrop(const QVRectangle& crop);
    // Half away from zero, clamped to the int32 range; NaN gives 0.
    static std::int32_t roundHalfAwayFromZero(double value);
    // Value 0 removes the attribute (when present) instead of writing "0"; otherwise the attribute
    // is set, created when it was absent.
    void setIntAttribute(xercesc::DOMNamedNodeMap* attributes, const std::u16string& name, std::int32_t value,
                         bool presentBefore);
    // The nested package's output file replaces the embedded part.
    static void storeNestedPackage(ZipCompression& zip, const NestedInfo& info);

    const std::u16string& partName() const { return partName_; }
    xercesc::DOMDocument* document() const { return document_; }
    bool isLoaded() const { return loaded_; }

protected:
    void bind(IOptimizableStream* package, ZipCompression* zip, ICreateOptimizableImage* factory);
    void bindZip(ZipCompression* zip) { zip_ = zip; }
    // The bound zip; fails when none is bound.
    ZipCompression& zip() const;

    // The part name the relationship id points at (empty when it points nowhere); the part's
    // relationships part is read once per handler, and a part without one points nowhere.
    std::u16string targetOf(const std::u16string& id);
    // Sets the use's media part to the target of its relationship id; false when that is empty or
    // the package has no such entry.
    bool resolveMediaPart(PictureUse& use);
    // Extracts the use's media part and adds it to the package as a new picture, with the
    // package's resolution when the handler takes it (takesPackageResolution).
    void registerPicture(PictureUse& use, bool losslessOnly = false);
    // The use's picture: taken over from the first earlier use of the same media part, otherwise
    // registered; then the placement is added.
    void findOrCreatePicture(PictureUse& use, const QVRectangle& crop, const QVRectangle& display,
                             const std::vector<PictureUse>& uses);
    // An object preview's picture: taken over from the first record in the lists with the same
    // media part (and a picture type other than 1), otherwise registered; then the placement is
    // added.
    void findOrCreatePreview(PictureUse& preview, const QVRectangle& crop, const QVRectangle& display,
                             std::initializer_list<const std::vector<EmbeddedObjectRecord>*> lists,
                             bool losslessOnly);
    // Pictures of presentations take the resolution at which the slide fits the screen; those of
    // documents and workbooks the settings'.
    virtual bool takesPackageResolution() const { return false; }

    IOptimizableStream* package_ = nullptr;
    ICreateOptimizableImage* factory_ = nullptr;
    const ISettings* settings_ = nullptr;
    qvng::IProgress* progress_ = nullptr;
    bool loaded_ = false;

private:
    XMLParserPtr parser_;
    xercesc::DOMDocument* document_ = nullptr;
    ZipCompression* zip_ = nullptr;
    TempFilePtr partFile_;
    std::u16string partName_;
    std::unique_ptr<XMLPart> rels_;
    bool relsLooked_ = false;
};

// Decimal text of the value, "-" for negatives, no grouping.
std::u16string intToText(std::int32_t value);
