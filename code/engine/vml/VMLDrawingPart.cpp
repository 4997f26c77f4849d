/*
 * Links embedded objects to their shapes in a VML drawing and edits those shapes. load parses the
 * part and keeps the zip for later use; findShape then leads from a record's shape id to the DOM
 * element on which reading, crop writing and removal work. Reading fills the record with the
 * preview and either the bounds or a verdict on convertibility, which compares the shape with
 * lists of permitted names and values. Changes stay in the DOM until save is called.
 */
#include "engine/vml/VMLDrawingPart.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "engine/errors/Exception.h"
#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/Units.h"
#include "engine/ooxml/VMLStyle.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/vml/VMLCrop.h"
#include "engine/vml/VMLNames.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"

using namespace xercesc;

namespace {

const std::u16string kVml = vml::kVmlNs;
const std::u16string kOffice = vml::kOfficeNs;
const std::u16string kXmlnsNs = u"http://www.w3.org/2000/xmlns/";

// What a plain picture frame may carry; anything else (a recolouring, an outline, a fill, a text
// box, a hyperlink, a shadow...) would be lost by a DrawingML picture.
constexpr std::array<const char16_t*, 4> kShapeAttributes = {u"id", u"type", u"style", u"spid"};
constexpr std::array<const char16_t*, 8> kImageDataAttributes = {u"relid",   u"title",      u"cropleft",  u"croptop",
                                                                 u"cropright", u"cropbottom", u"grayscale", u"bilevel"};
// A listed child is only a candidate: fill, stroke, lock and imagedata must each pass their own
// test of attributes as well.
constexpr std::array<const char16_t*, 4> kShapeChildren = {u"imagedata", u"fill", u"stroke", u"lock"};
constexpr std::array<const char16_t*, 2> kFillAttributes = {u"detectmouseclick", u"on"};
constexpr std::array<const char16_t*, 1> kStrokeAttributes = {u"on"};
constexpr std::array<const char16_t*, 5> kLockAttributes = {u"ext", u"aspectratio", u"position", u"selection",
                                                            u"grouping"};

template <std::size_t N>
bool listed(const std::array<const char16_t*, N>& list, const std::u16string& name) {
    return std::any_of(list.begin(), list.end(), [&](const char16_t* member) { return name == member; });
}

// Calls visit(local name, value) for every attribute of the element; namespace declarations are
// markup, not attributes of the shape, and are passed over.
template <typename Visit>
bool allAttributes(const DOMElement* element, Visit visit) {
    // Stops at the first attribute that visit refuses. An element without attributes gives true,
    // so a bare fill or stroke element counts as plain.
    const DOMNamedNodeMap* attributes = element->getAttributes();
    for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
        const DOMNode* attribute = attributes->item(i);
        if (xml::str(attribute->getNamespaceURI()) == kXmlnsNs) continue;
        // Catches a declaration that has no namespace URI in the DOM and can be told only by its
        // name.
        if (xml::str(attribute->getNodeName()).rfind(u"xmlns", 0) == 0 && !attribute->getNamespaceURI()) continue;
        if (!visit(xml::localName(attribute), xml::str(attribute->getNodeValue()))) return false;
    }
    return true;
}

bool isFalse(const std::u16string& value) { return value == u"f" || value == u"false"; }
bool isTrue(const std::u16string& value) { return value == u"t" || value == u"true"; }

// A fill may say that it is off, but one without "on" passes too. The value of detectmouseclick is
// not looked at; a colour or another attribute fails.
bool isPlainFill(const DOMElement* fill) {
    return allAttributes(fill, [](const std::u16string& name, const std::u16string& value) {
        return listed(kFillAttributes, name) && (name != u"on" || isFalse(value));
    });
}

bool isPlainStroke(const DOMElement* stroke) {
    return allAttributes(stroke, [](const std::u16string& name, const std::u16string& value) {
        return listed(kStrokeAttributes, name) && isFalse(value);
    });
}

// The aspect ratio may only be locked and the other locks may only be off. A lock that does not
// mention the aspect ratio passes.
bool isPlainLock(const DOMElement* lock) {
    return allAttributes(lock, [](const std::u16string& name, const std::u16string& value) {
        if (!listed(kLockAttributes, name)) return false;
        if (name == u"aspectratio") return isTrue(value);
        if (name == u"ext") return value == u"edit";
        return isFalse(value);
    });
}

// Relationship, title and crop may have any value, since they do not recolour the picture;
// grayscale and bilevel are accepted only when switched off.
bool isPlainImageData(const DOMElement* imagedata) {
    return allAttributes(imagedata, [](const std::u16string& name, const std::u16string& value) {
        if (!listed(kImageDataAttributes, name)) return false;
        return (name != u"grayscale" && name != u"bilevel") || isFalse(value);
    });
}

// Adds half a unit away from zero and cuts off the fraction: 6553.6 becomes 6554, -3276.8 becomes
// -3277 and -2.5 becomes -3. The clamp must come before the cast, because converting a double
// outside the range of the integer type is undefined.
std::int32_t roundHalfAwayFromZero(double value) {
    if (!std::isfinite(value)) return 0;
    double rounded = value >= 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    return static_cast<std::int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0));
}

// The longest value, -2147483648, has 11 characters and fits the buffer. to_chars writes no
// terminating zero, so the end pointer marks the length.
std::u16string intText(std::int32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, result.ptr);
}

} // namespace

// Defined here and not in the header, because the unique_ptr needs the complete XMLPart type,
// which the header only declares.
VMLDrawingPart::VMLDrawingPart() = default;
VMLDrawingPart::~VMLDrawingPart() = default;

void VMLDrawingPart::load(ZipCompression& zip, const std::u16string& partName) {
    partName_ = partName;
    // Kept because readPreviewPicture opens the relationships of this part from the same zip
    // later.
    zip_ = &zip;
    part_ = std::make_unique<XMLPart>(partName, zip);
    part_->load();
}

// Null until load has created the part.
DOMDocument* VMLDrawingPart::document() const { return part_ ? part_->document() : nullptr; }

void VMLDrawingPart::save() {
    if (!part_) throw Exception(new StringErrorDetail(u"No VML drawing is loaded"));
    part_->save();
}

int VMLDrawingPart::shapeCount() const {
    return static_cast<int>(xml::elementsNS(document(), kVml, u"shape").size());
}

std::u16string VMLDrawingPart::shapeIdOf(const DOMElement* shape) {
    return shape ? getAttributeText(shape->getAttributes(), u"id", u"") : std::u16string();
}

std::u16string VMLDrawingPart::spidOf(const DOMElement* shape) {
    return shape ? getAttributeText(shape->getAttributes(), u"spid", kOffice) : std::u16string();
}

// The style gives a position and a size, while the rectangle holds edges: a left margin of 1 and a
// width of 2 give a right edge of 3. A null shape is read like one with an empty style.
QVRectangle VMLDrawingPart::shapeBounds(const DOMElement* shape) {
    std::u16string style = shape ? getAttributeText(shape->getAttributes(), u"style", u"") : std::u16string();
    double left = vmlMarginLeft(style);
    double top = vmlMarginTop(style);
    return QVRectangle(left, top, left + vmlWidth(style), top + vmlHeight(style));
}

DOMElement* VMLDrawingPart::findShape(const std::u16string& shapeId) const {
    // A shape without an id or spid yields an empty text, so an empty search id would match it and
    // the wrong shape could be changed or removed.
    if (shapeId.empty()) return nullptr;
    for (DOMElement* shape : xml::elementsNS(document(), kVml, u"shape")) {
        // Both names are compared shape by shape, so an earlier shape matching by spid wins over a
        // later one matching by id.
        if (shapeIdOf(shape) == shapeId || spidOf(shape) == shapeId) return shape;
    }
    return nullptr;
}

// With two or more pictures it is unclear which one is the preview, so they are treated like none.
DOMElement* VMLDrawingPart::onlyImageData(const DOMElement* shape) {
    auto found = xml::elementsNS(shape, kVml, u"imagedata");
    return found.size() == 1 ? found.front() : nullptr;
}

// A record whose shape is not found stays as it was, including its keep-as-object flag. For a
// workbook that flag is not touched at all.
void VMLDrawingPart::readObjectShape(EmbeddedObjectRecord& record, bool workbook) {
    DOMElement* shape = findShape(record.shapeId);
    if (!shape) return;
    if (workbook) {
        record.bounds = shapeBounds(shape);
        readPreviewPicture(record, shape);
    } else {
        readPreviewPicture(record, shape);
        checkConvertible(record, shape);
    }
}

void VMLDrawingPart::readPreviewPicture(EmbeddedObjectRecord& record, const DOMElement* shape) {
    DOMElement* imagedata = onlyImageData(shape);
    if (!imagedata) return;
    std::u16string id = getAttributeText(imagedata->getAttributes(), u"relid", kOffice);
    // Without a relationship id the record keeps its former preview and crop; the crop is read
    // only for a picture that has one.
    if (id.empty()) return;
    record.preview.relationshipId = id;
    XMLPart rels(relsPathOf(partName_), *zip_);
    // The record gets the target twice: resolved to a part name for finding the media, and as the
    // text of the relationship. For example ppt/media/image1.emf stands beside
    // ../media/image1.emf.
    record.preview.mediaPartName = rels.targetForId(id);
    record.previewTargetText = rels.rawTargetForId(id);
    record.previewCrop = vml::readVMLCrop(imagedata);
}

// Works by exclusion: the first thing not on the lists sets the flag and ends the examination. The
// flag is only ever set here, not cleared, so an earlier decision to keep the object stands.
void VMLDrawingPart::checkConvertible(EmbeddedObjectRecord& record, const DOMElement* shape) const {
    if (record.keepAsObject || !shape) return;
    auto keep = [&record]() { record.keepAsObject = true; };

    if (!allAttributes(shape, [](const std::u16string& name, const std::u16string&) {
            return listed(kShapeAttributes, name);
        }))
        return keep();

    const DOMElement* imagedata = nullptr;
    for (const DOMNode* child = shape->getFirstChild(); child; child = child->getNextSibling()) {
        // Blank text and comments between the children do not affect the look of the shape and are
        // skipped.
        if (child->getNodeType() != DOMNode::ELEMENT_NODE) continue;
        const auto* element = static_cast<const DOMElement*>(child);
        std::u16string name = xml::localName(element);
        if (!listed(kShapeChildren, name)) return keep();
        if (name == u"fill" && !isPlainFill(element)) return keep();
        if (name == u"stroke" && !isPlainStroke(element)) return keep();
        if (name == u"lock" && !isPlainLock(element)) return keep();
        if (name == u"imagedata") imagedata = element;
    }
    // Without a picture there is nothing a DrawingML picture could show.
    if (!imagedata || !isPlainImageData(imagedata)) return keep();
}

// Each side is handled on its own, so one call can set, replace and remove attributes. 0.1 becomes
// 6553.6 and is written as "6554f"; a negative side keeps its sign, so -0.05 becomes "-3277f".
void VMLDrawingPart::writeCrop(const EmbeddedObjectRecord& record, double left, double top, double right,
                               double bottom) {
    DOMElement* imagedata = onlyImageData(findShape(record.shapeId));
    if (!imagedata) return;
    const char16_t* names[] = {u"cropleft", u"croptop", u"cropright", u"cropbottom"};
    const double values[] = {left, top, right, bottom};
    bool present[4];
    for (int i = 0; i < 4; ++i) present[i] = imagedata->hasAttribute(xml::x(names[i]));
    for (int i = 0; i < 4; ++i) {
        std::int32_t value = roundHalfAwayFromZero(toVMLFraction(values[i]));
        // Tested after rounding, so a side smaller than half of 1/65536 also counts as 0 and loses
        // its attribute instead of being written as "0f".
        if (value == 0) {
            if (present[i]) imagedata->removeAttribute(xml::x(names[i]));
            continue;
        }
        imagedata->setAttribute(xml::x(names[i]), xml::x(intText(value) + u"f"));
    }
}

void VMLDrawingPart::removeShape(const EmbeddedObjectRecord& record) {
    DOMElement* shape = findShape(record.shapeId);
    if (!shape || !shape->getParentNode()) return;
    // removeChild hands the detached node to the caller, and release frees it with its children.
    // Pointers to this shape taken from findShape earlier must not be used afterwards.
    shape->getParentNode()->removeChild(shape)->release();
}
