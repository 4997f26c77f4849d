/*
 * Looks up placeholders in parsed slide XML and turns their transforms into rectangles. The static
 * helpers take a node from any part and build on each other: finding the p:ph gives type and idx,
 * and these form the key. placeholderRect is the one that reads this part's own document, so it
 * loads the part first, then compares keys shape by shape and measures the first match.
 */
#include "engine/pptx/LayoutPart.h"

#include <cmath>

#include "engine/ooxml/OOXMLNames.h"
#include "engine/ooxml/Units.h"
#include "engine/package/CommonUtilityXML.h"
#include "engine/xml/NumberText.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"

using namespace xercesc;

namespace {

const std::u16string kPresentationML = ooxml::kPresentationMLNs;
const std::u16string kDrawingML = drawingml::kMainNs;

// A required DrawingML coordinate; nothing when missing or not a number.
bool readCoordinate(const DOMElement* element, const char16_t* name, double& value) {
    if (!element || !attributeExists(element->getAttributes(), name, u"")) return false;
    std::u16string text = getAttributeText(element->getAttributes(), name, u"");
    std::size_t consumed = 0;
    value = leadingDouble(text, &consumed);
    return consumed > 0 && std::isfinite(value);
}

} // namespace

LayoutPart::LayoutPart(std::u16string partName, ZipCompression& zip) : XMLPart(std::move(partName), zip) {}

DOMElement* LayoutPart::findPlaceholder(const DOMNode* node) { return xml::firstElementNS(node, kPresentationML, u"ph"); }

std::u16string LayoutPart::placeholderIdx(const DOMNode* node) {
    DOMElement* ph = findPlaceholder(node);
    return ph ? getAttributeText(ph->getAttributes(), u"idx", u"") : std::u16string();
}

std::u16string LayoutPart::placeholderType(const DOMNode* node) {
    DOMElement* ph = findPlaceholder(node);
    return ph ? getAttributeText(ph->getAttributes(), u"type", u"") : std::u16string();
}

PlaceholderKey LayoutPart::placeholderKey(const DOMNode* node) { return {placeholderType(node), placeholderIdx(node)}; }

QVRectangle LayoutPart::xfrmRect(const DOMNode* node) {
    for (DOMElement* off : xml::elementsNS(node, kDrawingML, u"off")) {
        DOMNode* parent = off->getParentNode();
        // Compared by local name alone because a graphic frame's transform is p:xfrm, while other
        // shapes use a:xfrm.
        if (xml::localName(parent) != u"xfrm") continue;
        // Searched from the transform, not from the node, since DrawingML also names the entries
        // of extension lists a:ext.
        DOMElement* ext = xml::firstElementNS(parent, kDrawingML, u"ext");
        double x = 0, y = 0, cx = 0, cy = 0;
        // One bad value ends the search; a later transform is not tried.
        if (!readCoordinate(off, u"x", x) || !readCoordinate(off, u"y", y) || !readCoordinate(ext, u"cx", cx) ||
            !readCoordinate(ext, u"cy", cy))
            return {};
        // The rectangle takes edges, not a size: x = 914400 and cx = 1828800 EMU give left 1 and
        // right 3 inches.
        return QVRectangle(emuToInches(x), emuToInches(y), emuToInches(x) + emuToInches(cx),
                           emuToInches(y) + emuToInches(cy));
    }
    return {};
}

QVRectangle LayoutPart::placeholderRect(const PlaceholderKey& key) {
    ensureLoaded();
    for (DOMElement* sp : xml::elementsNS(document(), kPresentationML, u"sp")) {
        // A shape without a placeholder has an empty key too, but is no placeholder.
        if (!findPlaceholder(sp)) continue;
        // The first shape with the key decides, even when it yields the zero rectangle; a later
        // duplicate is not consulted.
        if (placeholderKey(sp) == key) return xfrmRect(sp);
    }
    return {};
}
