/*
 * Carries one XML part from the zip into a DOM and back, and turns the picture markup in it into
 * shared pictures with placements. A handler binds its zip, package and factory first, then loads,
 * and after that reads relationship ids, crops and rectangles from elements. An id leads through
 * the relationships part to a media part, which is registered with the package once and gains a
 * placement for each further use. Edits stay in the DOM until the part is stored. Zip access goes
 * through one checked accessor, and each operation opens the zip itself.
 */
#include "engine/package/CommonUtilityXML.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/errors/Exception.h"
#include "engine/ooxml/OOXMLNames.h"
#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/ooxml/Units.h"
#include "engine/package/IOptimizableStream.h"
#include "engine/package/Locator.h"
#include "engine/picture/ICreateOptimizableImage.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"
#include "engine/zip/ZipCompression.h"

using namespace xercesc;

namespace {

const std::u16string kDrawingML = drawingml::kMainNs;
const std::u16string kPresentationML = ooxml::kPresentationMLNs;

// A null element counts as 0, so displayRectangle can pass on the result of a failed lookup
// without testing it.
double plainDouble(const DOMElement* element, const char16_t* name) {
    return element ? getDoubleAttribute(element->getAttributes(), name, u"") : 0.0;
}

// The only descendant with that name, or null when there is none or more than one.
DOMElement* onlyElement(const DOMElement* element, const std::u16string& ns, const std::u16string& localName) {
    auto found = xml::elementsNS(element, ns, localName);
    return found.size() == 1 ? found.front() : nullptr;
}

// A zero child extent leaves the group's scale undefined; such a degenerate group keeps the
// child's size instead of producing infinities.
double scaleOf(double extent, double childExtent) {
    // A missing chExt reads as 0 and so also gives scale 1, while an extent of 0 over a non-zero
    // child extent gives 0 and collapses the children.
    if (childExtent == 0 || !std::isfinite(childExtent) || !std::isfinite(extent)) return 1.0;
    return extent / childExtent;
}

} // namespace

CommonUtilityXML::CommonUtilityXML(std::u16string partName, const ISettings* settings, qvng::IProgress* progress)
    : settings_(settings), progress_(progress), parser_(constructXMLParser()), partName_(std::move(partName)) {}

// Defined here because the header only forward-declares XMLPart, and destroying rels_ needs the
// complete type.
CommonUtilityXML::~CommonUtilityXML() = default;

// Has to run before pictures are registered or placed, since those methods use package_ and
// factory_ directly; only the zip is checked on access. The pointers are borrowed and must outlive
// their use here.
void CommonUtilityXML::bind(IOptimizableStream* package, ZipCompression* zip, ICreateOptimizableImage* factory) {
    package_ = package;
    zip_ = zip;
    factory_ = factory;
}

ZipCompression& CommonUtilityXML::zip() const {
    if (!zip_) throw Exception(new StringErrorDetail(u"No package is bound to the part " + partName_));
    return *zip_;
}

void CommonUtilityXML::loadPart() {
    ZipCompression& z = zip();
    if (!partFile_) partFile_ = std::make_shared<TempFile>();
    z.open();
    z.extractEntry(partName_, *partFile_);
    z.endRead();
    // Cleared before parsing, so that a parse that throws leaves no document and a later
    // writePart() fails instead of writing the previous tree.
    document_ = nullptr;
    document_ = parseXMLFile(*parser_, partFile_->getPath());
}

void CommonUtilityXML::writePart(const std::u16string& path) {
    if (!document_) throw qvDOMException(new StringErrorDetail(u"DOMException: no document for " + partName_));
    writeXMLFile(document_, path);
}

// The document is serialised before the zip is opened, so a failure there leaves the package
// untouched. The temporary file lives until after endChange().
void CommonUtilityXML::storePart() {
    TempFile written;
    writePart(written.getPath());
    ZipCompression& z = zip();
    z.open();
    z.replaceEntry(written.getPath(), partName_);
    z.endChange();
}

// Builds a new relationships part on each call, with neither the existence check nor the cache of
// targetOf().
std::u16string CommonUtilityXML::relationshipTarget(const std::u16string& id) {
    XMLPart rels(relsPathOf(partName_), zip());
    return rels.targetForId(id);
}

std::u16string CommonUtilityXML::targetOf(const std::u16string& id) {
    if (id.empty()) return {};
    if (!relsLooked_) {
        const std::u16string relsName = relsPathOf(partName_);
        ZipCompression& z = zip();
        z.open();
        if (z.exists(relsName)) rels_ = std::make_unique<XMLPart>(relsName, z);
        // Set only after the lookup succeeded, so an exception above means the next call tries
        // again. A missing relationships part is remembered too, and loadPart() does not reset
        // this.
        relsLooked_ = true;
    }
    return rels_ ? rels_->targetForId(id) : std::u16string();
}

bool CommonUtilityXML::resolveMediaPart(PictureUse& use) {
    // Assigned even when the result is false, so the caller can still see a target that has no
    // entry.
    use.mediaPartName = targetOf(use.relationshipId);
    ZipCompression& z = zip();
    z.open();
    return !use.mediaPartName.empty() && z.exists(use.mediaPartName);
}

// Expects mediaPartName to name an existing entry, as resolveMediaPart() establishes.
void CommonUtilityXML::registerPicture(PictureUse& use, bool losslessOnly) {
    const std::int32_t type = pictureTypeOf(use, zip());
    auto source = std::make_shared<TempFile>();
    ZipCompression& z = zip();
    z.open();
    z.extractEntry(use.mediaPartName, *source);
    z.endRead();
    std::unique_ptr<IOptimizableImage> picture(factory_->create(type, source, losslessOnly));
    // The resolution has to be set before the picture is moved into the package; afterwards the
    // local pointer is null.
    if (takesPackageResolution()) picture->setDotsPerInch(package_->dotsPerInch());
    use.pictureIndex = package_->addPicture(std::move(picture));
}

void CommonUtilityXML::findOrCreatePicture(PictureUse& use, const QVRectangle& crop, const QVRectangle& display,
                                           const std::vector<PictureUse>& uses) {
    // The use must not be in the list yet, or it could match itself and take over an index that
    // was never set. Two uses of one media part end up with one picture and two placements.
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

// The lists are searched in the order given. A picture that is taken over keeps the mode it was
// registered with, because losslessOnly matters only for a new one.
void CommonUtilityXML::findOrCreatePreview(PictureUse& preview, const QVRectangle& crop, const QVRectangle& display,
                                           std::initializer_list<const std::vector<EmbeddedObjectRecord>*> lists,
                                           bool losslessOnly) {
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
    else registerPicture(preview, losslessOnly);
    preview.placementIndex = package_->picture(preview.pictureIndex).addPlacement(crop, display);
}

std::u16string CommonUtilityXML::blipRelationshipId(const DOMElement* element) const {
    DOMElement* blip = onlyElement(element, kDrawingML, u"blip");
    if (!blip) return {};
    // The embed attribute is namespace-qualified, unlike the offset, extent and crop attributes,
    // which are read with an empty namespace.
    return getAttributeText(blip->getAttributes(), u"embed", ooxml::kOfficeRelationshipsNs);
}

QVRectangle CommonUtilityXML::readSrcRect(const DOMElement* element) const {
    DOMElement* srcRect = onlyElement(element, kDrawingML, u"srcRect");
    if (!srcRect) return {};
    const DOMNamedNodeMap* attributes = srcRect->getAttributes();
    // An absent side means no crop on that side. With l="25000" and nothing else the result is
    // (0.25, 0, 0, 0). Right and bottom are distances from their own edges, not coordinates as in
    // displayRectangle().
    auto side = [attributes](const char16_t* name) {
        return attributeExists(attributes, name, u"") ? fromDrawingMLPercent(getDoubleAttribute(attributes, name, u""))
                                                      : 0.0;
    };
    double l = side(u"l");
    double t = side(u"t");
    double r = side(u"r");
    double b = side(u"b");
    return QVRectangle(l, t, r, b);
}

bool CommonUtilityXML::hasColourChange(const DOMElement* element) const {
    return hasDescendant(element, kDrawingML, u"clrChange");
}

// Accepts an offset at any depth, so it can be true where displayRectangle() returns zeros because
// there are several transforms.
bool CommonUtilityXML::hasOffset(const DOMElement* element) const { return hasDescendant(element, kDrawingML, u"off"); }

bool CommonUtilityXML::hasDescendant(const DOMElement* element, const std::u16string& ns,
                                     const std::u16string& localName) const {
    return xml::firstElementNS(element, ns, localName) != nullptr;
}

QVRectangle CommonUtilityXML::displayRectangle(const DOMElement* element, const DOMNode* groupsFrom) const {
    DOMElement* transform = onlyElement(element, kDrawingML, u"xfrm");
    // Graphic frames of presentations carry their transform in the presentation namespace.
    if (!transform) transform = onlyElement(element, kPresentationML, u"xfrm");
    if (!transform) return {};
    DOMElement* offset = onlyElement(transform, kDrawingML, u"off");
    if (!offset) return {};
    double x = plainDouble(offset, u"x");
    double y = plainDouble(offset, u"y");
    DOMElement* extent = xml::firstElementNS(transform, kDrawingML, u"ext");
    double cx = plainDouble(extent, u"cx");
    double cy = plainDouble(extent, u"cy");

    if (!groupsFrom) groupsFrom = element ? element->getParentNode() : nullptr;
    // Goes from the innermost group outwards, since each step yields coordinates in the space of
    // the next group. The climb ends at the first ancestor that is not a grpSp.
    for (const DOMNode* n = groupsFrom; xml::localName(n) == u"grpSp"; n = n->getParentNode()) {
        // The group's own transform comes before its children in document order.
        DOMElement* groupTransform = nullptr;
        DOMElement* groupOffset = nullptr;
        for (DOMElement* off : xml::elementsNS(n, kDrawingML, u"off")) {
            if (xml::localName(off->getParentNode()) == u"xfrm") {
                groupOffset = off;
                groupTransform = static_cast<DOMElement*>(off->getParentNode());
                break;
            }
        }
        // A group without a transform changes nothing, but the groups around it still apply.
        if (!groupTransform) continue;
        double ox = plainDouble(groupOffset, u"x");
        double oy = plainDouble(groupOffset, u"y");
        DOMElement* groupExtent = xml::firstElementNS(groupTransform, kDrawingML, u"ext");
        DOMElement* childOffset = xml::firstElementNS(groupTransform, kDrawingML, u"chOff");
        DOMElement* childExtent = xml::firstElementNS(groupTransform, kDrawingML, u"chExt");
        double sx = scaleOf(plainDouble(groupExtent, u"cx"), plainDouble(childExtent, u"cx"));
        double sy = scaleOf(plainDouble(groupExtent, u"cy"), plainDouble(childExtent, u"cy"));
        // Maps from child space to the group's own space. With chOff 100, chExt 1000, ext 2000 and
        // off 500 the scale is 2, so a child at x 300 with width 400 lands at 2 * (300 - 100) +
        // 500 = 900 with width 800.
        x = sx * (x - plainDouble(childOffset, u"x")) + ox;
        y = (y - plainDouble(childOffset, u"y")) * sy + oy;
        cx = cx * sx;
        cy = cy * sy;
    }
    // Right and bottom are position plus size: x 914400 and cx 1828800 give left 1 and right 3
    // inches.
    return QVRectangle(emuToInches(x), emuToInches(y), emuToInches(x) + emuToInches(cx),
                       emuToInches(y) + emuToInches(cy));
}

std::u16string CommonUtilityXML::locatorText(std::int32_t index, std::int32_t count, std::int32_t kind) {
    return makeLocatorText(index, count, kind);
}

std::int32_t CommonUtilityXML::roundHalfAwayFromZero(double value) {
    if (std::isnan(value)) return 0;
    // Truncation after adding or subtracting a half makes 2.5 into 3, -2.5 into -3 and 2.4 into 2.
    double rounded = value >= 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    // The range is checked before the cast because converting an out-of-range double to an integer
    // is undefined; infinities end up at the limits too.
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

bool CommonUtilityXML::isEmptyCrop(const QVRectangle& crop) {
    for (double side : {crop.left, crop.top, crop.right, crop.bottom}) {
        // Tested in the rounded file unit: 0.000004 becomes 0.4 and counts as 0, while 0.000007
        // becomes 1 and makes the crop non-empty. Negative sides count as well.
        if (roundHalfAwayFromZero(toDrawingMLPercent(side)) != 0) return false;
    }
    return true;
}

// The caller's presentBefore decides the branch and is not checked against the map, so it must
// match it. The map must belong to an element of this document, as DOM rejects attribute nodes
// from another one. Value 0 with no attribute present does nothing.
void CommonUtilityXML::setIntAttribute(DOMNamedNodeMap* attributes, const std::u16string& name, std::int32_t value,
                                       bool presentBefore) {
    if (value != 0 && !presentBefore) {
        if (!document_) throw qvDOMException(new StringErrorDetail(u"DOMException: no document for " + partName_));
        DOMAttr* attribute = document_->createAttribute(xml::x(name));
        attribute->setValue(xml::x(intToText(value)));
        attributes->setNamedItem(attribute);
    } else if (value != 0) {
        setAttributeText(attributes, intToText(value), name, u"");
    } else if (presentBefore) {
        dropAttribute(attributes, name, u"");
    }
}

void CommonUtilityXML::storeNestedPackage(ZipCompression& zip, const NestedInfo& info) {
    // Checked before the zip is opened, so a missing output file leaves the package unchanged.
    if (!info.outputFile) throw Exception(new StringErrorDetail(u"No optimised package for " + info.partName));
    zip.open();
    zip.replaceEntry(info.outputFile->getPath(), info.partName);
    zip.endChange();
}

std::u16string intToText(std::int32_t value) {
    // The longest value, -2147483648, takes 11 characters. No terminator is written, so the string
    // is built from the range up to result.ptr, widening each ASCII character.
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) throw Exception();
    return std::u16string(buffer, result.ptr);
}
