/*
 * Builds the content of a picture element in the order the format expects: identity and locks
 * first, then the image with its crop, then place and shape. A small helper creates each element
 * in its namespace and appends it at once, so the order of the calls is the order in the slide.
 * Values from the record are copied as text without being parsed; only the crop sides are computed
 * here.
 */
#include "engine/flatten/DrawingMLPictureBuilder.h"

#include <charconv>
#include <cmath>

#include <xercesc/dom/DOMException.hpp>

#include "engine/ooxml/OOXMLNames.h"
#include "engine/ooxml/Units.h"
#include "engine/package/CommonUtilityXML.h"
#include "engine/xml/XMLExceptions.h"
#include "engine/xml/XMLStrings.h"

using namespace xercesc;

namespace {

const std::u16string kP = ooxml::kPresentationMLNs;
const std::u16string kA = drawingml::kMainNs;

class Builder {
public:
    explicit Builder(DOMDocument* document) : document_(document) {}

    // Appends before returning, so attributes are set on an element already in the tree. The
    // document owns the node; callers must not free it.
    DOMElement* add(DOMElement* parent, const std::u16string& ns, const std::u16string& qualifiedName) {
        DOMElement* element = document_->createElementNS(xml::x(ns), xml::x(qualifiedName));
        parent->appendChild(element);
        return element;
    }
    static void set(DOMElement* element, const char16_t* name, const std::u16string& value) {
        element->setAttribute(xml::x(name), xml::x(value));
    }

private:
    DOMDocument* document_;
};

// The longest value, -2147483648, takes 11 characters, so 16 always suffice and the error code
// needs no check. to_chars writes no terminator, hence the end at result.ptr.
std::u16string decimal(std::int32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, result.ptr);
}

} // namespace

void buildPresentationPicture(DOMDocument* document, DOMElement* picture, const EmbeddedObjectRecord& record,
                              const QVRectangle& crop) {
    if (!document || !picture) throw qvDOMException(new StringErrorDetail(u"DOMException: no picture element"));
    try {
        Builder b(document);
        DOMElement* nvPicPr = b.add(picture, kP, u"p:nvPicPr");
        DOMElement* cNvPr = b.add(nvPicPr, kP, u"p:cNvPr");
        Builder::set(cNvPr, u"id", record.frameId);
        Builder::set(cNvPr, u"name", record.frameName);
        DOMElement* cNvPicPr = b.add(nvPicPr, kP, u"p:cNvPicPr");
        DOMElement* picLocks = b.add(cNvPicPr, kA, u"a:picLocks");
        Builder::set(picLocks, u"noChangeAspect", record.aspectLockText);
        b.add(nvPicPr, kP, u"p:nvPr");

        DOMElement* blipFill = b.add(picture, kP, u"p:blipFill");
        DOMElement* blip = b.add(blipFill, kA, u"a:blip");
        // Needs the namespace-aware setter, unlike the plain attributes: otherwise the DOM would
        // hold r:embed without a namespace and a lookup by namespace would miss it.
        blip->setAttributeNS(xml::x(ooxml::kOfficeRelationshipsNs), xml::x(u"r:embed"),
                             xml::x(record.objectRelationshipId));
        DOMElement* srcRect = b.add(blipFill, kA, u"a:srcRect");
        const std::pair<const char16_t*, double> sides[] = {
            {u"l", crop.left}, {u"t", crop.top}, {u"r", crop.right}, {u"b", crop.bottom}};
        for (const auto& [name, fraction] : sides) {
            // The rounded value decides, not the fraction: 0.25 gives 25000, while 0.000004 gives
            // 0.4, rounds to 0 and is left out, which readers take as no crop.
            std::int32_t value = CommonUtilityXML::roundHalfAwayFromZero(toDrawingMLPercent(fraction));
            if (value != 0) Builder::set(srcRect, name, decimal(value));
        }
        DOMElement* stretch = b.add(blipFill, kA, u"a:stretch");
        b.add(stretch, kA, u"a:fillRect");

        DOMElement* spPr = b.add(picture, kP, u"p:spPr");
        Builder::set(spPr, u"bwMode", u"auto");
        DOMElement* xfrm = b.add(spPr, kA, u"a:xfrm");
        DOMElement* off = b.add(xfrm, kA, u"a:off");
        Builder::set(off, u"x", record.offsetX);
        Builder::set(off, u"y", record.offsetY);
        DOMElement* ext = b.add(xfrm, kA, u"a:ext");
        Builder::set(ext, u"cx", record.extentCx);
        Builder::set(ext, u"cy", record.extentCy);
        DOMElement* geometry = b.add(spPr, kA, u"a:prstGeom");
        Builder::set(geometry, u"prst", u"rect");
        // The schema wants the fill after the transform and the geometry.
        b.add(spPr, kA, u"a:noFill");
    } catch (const DOMException& e) {
        throw qvDOMException(new StringErrorDetail(u"DOMException: " + xml::str(e.getMessage())));
    }
}
