/*
 * Reads and edits the package's content type declarations as a DOM held by the XMLPart base.
 * ensureLoaded turns the existing Default and Override elements into flags; the has methods return
 * them, and the add methods for pictures and custom properties append an element only while its
 * flag is false. deleteParts covers removal: it deletes the zip entries, then has removeOverrides
 * drop their declarations and saves if any were dropped.
 */
#include "engine/ooxml/ContentTypes.h"

#include <set>

#include "engine/ooxml/OOXMLNames.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"
#include "engine/zip/ZipCompression.h"

using namespace xercesc;

namespace {

// Folds A-Z only, so the result does not depend on the locale and other characters stay as they
// are.
std::u16string lowerAscii(std::u16string s) {
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

} // namespace

ContentTypes::ContentTypes(ZipCompression& zip) : XMLPart(u"[Content_Types].xml", zip) {}

void ContentTypes::ensureLoaded() {
    // The has methods and the conditional adds all come through here, so leaving early spares them
    // the two element scans below.
    if (isLoaded()) return;
    XMLPart::ensureLoaded();
    for (DOMElement* d : xml::elementsNS(document(), ooxml::kContentTypesNs, u"Default")) {
        std::u16string ext = lowerAscii(getAttributeText(d->getAttributes(), u"Extension", u""));
        // The whole extension must match: "JPEG" folds to "jpeg" and sets the flag, while a
        // Default for "jpg" does not.
        if (ext == u"jpeg") hasJpeg_ = true;
        else if (ext == u"png") hasPng_ = true;
        else if (ext == u"gif") hasGif_ = true;
        else if (ext == u"tiff") hasTiff_ = true;
        else if (ext == u"emf") hasEmf_ = true;
    }
    // MIME types compare without case: a declaration in other letter case is the same one.
    const std::u16string custom = lowerAscii(ooxml::kCustomPropertiesContentType);
    for (DOMElement* o : xml::elementsNS(document(), ooxml::kContentTypesNs, u"Override"))
        if (lowerAscii(getAttributeText(o->getAttributes(), u"ContentType", u"")) == custom) hasCustomProperties_ = true;
}

bool ContentTypes::hasJpegDefault() { ensureLoaded(); return hasJpeg_; }
bool ContentTypes::hasPngDefault() { ensureLoaded(); return hasPng_; }
bool ContentTypes::hasGifDefault() { ensureLoaded(); return hasGif_; }
bool ContentTypes::hasTiffDefault() { ensureLoaded(); return hasTiff_; }
bool ContentTypes::hasEmfDefault() { ensureLoaded(); return hasEmf_; }
bool ContentTypes::hasCustomPropertiesOverride() { ensureLoaded(); return hasCustomProperties_; }

// The flag is a reference to one of the has members, so its value is read after ensureLoaded has
// filled it in. It is set only after the append, so a throwing addDefault leaves it false.
void ContentTypes::addImageDefault(bool& flag, const char16_t* extension, const char16_t* contentType) {
    ensureLoaded();
    if (flag) return;
    addDefault(extension, contentType);
    flag = true;
}

void ContentTypes::addJpegDefault() { addImageDefault(hasJpeg_, u"jpeg", u"image/jpeg"); }
void ContentTypes::addPngDefault() { addImageDefault(hasPng_, u"png", u"image/png"); }
void ContentTypes::addGifDefault() { addImageDefault(hasGif_, u"gif", u"image/gif"); }
void ContentTypes::addTiffDefault() { addImageDefault(hasTiff_, u"tiff", u"image/tiff"); }
void ContentTypes::addEmfDefault() { addImageDefault(hasEmf_, u"emf", u"image/x-emf"); }

void ContentTypes::addCustomPropertiesOverride(const std::u16string& partName) {
    ensureLoaded();
    // The flag comes from the content type alone, so an Override for a different part name also
    // stops the append.
    if (hasCustomProperties_) return;
    addOverride(partName, ooxml::kCustomPropertiesContentType);
    hasCustomProperties_ = true;
}

DOMElement* ContentTypes::root() {
    DOMElement* top = requireDocument().getDocumentElement();
    if (!top) throw qvDOMException(new StringErrorDetail(u"DOMException: [Content_Types].xml has no root element"));
    return top;
}

// Goes straight to document() without ensureLoaded, so the part must be loaded before the call;
// addImageDefault sees to that. It leaves the flags alone.
void ContentTypes::addDefault(const std::u16string& extension, const std::u16string& contentType) {
    try {
        // The element needs this namespace, because the lookups in ensureLoaded search by
        // namespace and local name.
        DOMElement* e = document()->createElementNS(xml::x(ooxml::kContentTypesNs), u"Default");
        e->setAttribute(u"Extension", xml::x(extension));
        e->setAttribute(u"ContentType", xml::x(contentType));
        root()->appendChild(e);
    } catch (const DOMException& e) {
        // Hands callers the engine's own exception type with the Xerces message in it.
        throw qvDOMException(new StringErrorDetail(u"DOMException: " + xml::str(e.getMessage())));
    }
}

void ContentTypes::addOverride(const std::u16string& partName, const std::u16string& contentType, DOMElement* parent) {
    ensureLoaded();
    try {
        DOMElement* e = document()->createElementNS(xml::x(ooxml::kContentTypesNs), u"Override");
        e->setAttribute(u"PartName", xml::x(partName));
        e->setAttribute(u"ContentType", xml::x(contentType));
        (parent ? parent : root())->appendChild(e);
    } catch (const DOMException& e) {
        throw qvDOMException(new StringErrorDetail(u"DOMException: " + xml::str(e.getMessage())));
    }
}

bool ContentTypes::removeOverrides(const std::vector<std::u16string>& partNames) {
    ensureLoaded();
    std::set<std::u16string> gone;
    // PartName values start with "/", the names passed in do not: "ppt/media/Image1.png" is looked
    // up as "/ppt/media/image1.png".
    for (const auto& name : partNames) gone.insert(u"/" + lowerAscii(name));
    bool removed = false;
    // Nodes leave the tree during this walk, so the loop relies on elementsNS giving a fixed list,
    // not a live one.
    for (DOMElement* o : xml::elementsNS(document(), ooxml::kContentTypesNs, u"Override")) {
        if (!gone.count(lowerAscii(getAttributeText(o->getAttributes(), u"PartName", u"")))) continue;
        // removeChild only detaches the node; release frees it, and o must not be used afterwards.
        o->getParentNode()->removeChild(o)->release();
        removed = true;
    }
    return removed;
}

void deleteParts(ZipCompression& zip, const std::vector<std::u16string>& partNames) {
    if (partNames.empty()) return;
    // Entries go before declarations, so if a deletion throws, this function has not yet touched
    // the content types.
    for (const auto& name : partNames) {
        zip.open();
        zip.deleteEntry(name);
        zip.endChange();
    }
    // A package without content types has no declarations to remove.
    zip.open();
    if (!zip.exists(u"[Content_Types].xml")) return;
    ContentTypes types(zip);
    if (types.removeOverrides(partNames)) types.save();
}
