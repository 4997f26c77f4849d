/*
 * Looks up, edits and rewrites the relationships of one package part. Each public relationship
 * operation first makes sure the part is extracted and parsed, then walks the Relationship
 * elements in document order, and an operation that changes the DOM writes the whole document back
 * into the zip before it returns. The loaded flag and the document pointer are the state they
 * share: the flag is set only after a successful parse, and the document is cleared before one.
 * Targets are compared and returned as resolved part names, but stored in the XML as written,
 * relative to the part's folder or from the root.
 */
#include "engine/ooxml/XMLPart.h"

#include <cstdint>
#include <string>

#include "engine/ooxml/OOXMLNames.h"
#include "engine/ooxml/PartNames.h"
#include "engine/streams/TempFile.h"
#include "engine/xml/NumberText.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"
#include "engine/zip/ZipCompression.h"

using namespace xercesc;

namespace {

std::u16string attr(const DOMElement* e, const char16_t* name) { return getAttributeText(e->getAttributes(), name, u""); }
bool hasAttr(const DOMElement* e, const char16_t* name) { return attributeExists(e->getAttributes(), name, u""); }
void setAttr(DOMElement* e, const char16_t* name, const std::u16string& value) {
    e->setAttribute(xml::x(name), xml::x(value));
}
// A missing TargetMode counts as internal, and so does an explicit "Internal".
bool isExternal(const DOMElement* e) { return attr(e, u"TargetMode") == u"External"; }

} // namespace

// The zip is not touched here, so a part whose entry is missing fails at its first operation, not
// at construction. Xerces must already be initialised, because the parser is made here.
XMLPart::XMLPart(std::u16string partName, ZipCompression& zip)
    : parser_(constructXMLParser()), zip_(zip), tempFile_(std::make_shared<TempFile>()),
      partName_(std::move(partName)) {}

XMLPart::~XMLPart() = default;

void XMLPart::load() {
    zip_.open();
    zip_.extractEntry(partName_, *tempFile_);
    zip_.endRead();
    // Cleared before parsing, so that a failed parse leaves no document and a later save throws
    // instead of writing an old one.
    document_ = nullptr;
    document_ = parseXMLFile(*parser_, tempFile_->getPath());
}

void XMLPart::ensureLoaded() {
    if (!loaded_) {
        load();
        // Reached only when load did not throw, so after a failure the next operation tries again.
        loaded_ = true;
    }
}

DOMDocument& XMLPart::requireDocument() const {
    if (!document_) throw qvDOMException(new StringErrorDetail(u"DOMException: no document for " + partName_));
    return *document_;
}

void XMLPart::writeTo(const std::u16string& path) { writeXMLFile(&requireDocument(), path); }

// The document is serialised before the zip is opened, so a part without a document fails without
// touching its entry. The temporary file lives until the end of the function, past the replacement
// that reads it.
void XMLPart::save() {
    TempFile written;
    writeTo(written.getPath());
    zip_.open();
    zip_.replaceEntry(written.getPath(), partName_);
    zip_.endChange();
}

// The vector is a snapshot of pointers: removing an element does not shift it, but leaves a
// dangling pointer to the released node.
std::vector<DOMElement*> XMLPart::relationships() const {
    return xml::elementsNS(&requireDocument(), ooxml::kPackageRelationshipsNs, u"Relationship");
}

std::u16string XMLPart::resolve(const std::u16string& targetText) const {
    return resolveRelationshipTarget(partName_, toForwardSlashes(targetText));
}

// The id is not compared with existing ones; nextRelationshipId gives one above the largest number
// in use. The target is stored as given and is later resolved against this part's folder.
void XMLPart::addRelationship(const std::u16string& id, const std::u16string& type, const std::u16string& target) {
    ensureLoaded();
    DOMElement* root = xml::firstElementNS(&requireDocument(), ooxml::kPackageRelationshipsNs, u"Relationships");
    if (!root) {
        DOMElement* top = document_->getDocumentElement();
        if (top && xml::str(top->getLocalName()) == u"Relationships" &&
            xml::str(top->getNamespaceURI()) == ooxml::kPackageRelationshipsNs)
            root = top;
    }
    if (!root)
        throw qvXMLException(new StringErrorDetail(u"Error Parsing file: no Relationships element in " + partName_));
    try {
        // Created in the relationships namespace, because relationships() searches by namespace
        // and would not find the element otherwise.
        DOMElement* rel = document_->createElementNS(xml::x(ooxml::kPackageRelationshipsNs), u"Relationship");
        setAttr(rel, u"Id", id);
        setAttr(rel, u"Type", type);
        setAttr(rel, u"Target", target);
        root->appendChild(rel);
    } catch (const DOMException& e) {
        throw qvDOMException(new StringErrorDetail(u"DOMException: " + xml::str(e.getMessage())));
    }
    // Outside the try block, so failures of the zip or the temporary file keep their own type.
    save();
}

void XMLPart::removeRelationship(const std::u16string& id) {
    ensureLoaded();
    for (DOMElement* rel : relationships()) {
        if (attr(rel, u"Id") == id) {
            // removeChild only unlinks the node; release frees it. The loop must end here, as rel
            // is no longer valid.
            rel->getParentNode()->removeChild(rel)->release();
            save();
            return;
        }
    }
}

bool XMLPart::hasRelationships() {
    ensureLoaded();
    return xml::firstElementNS(&requireDocument(), ooxml::kPackageRelationshipsNs, u"Relationship") != nullptr;
}

std::u16string XMLPart::targetForType(const std::u16string& type) {
    ensureLoaded();
    for (DOMElement* rel : relationships())
        if (attr(rel, u"Type") == type) return resolve(attr(rel, u"Target"));
    return {};
}

void XMLPart::targetsForType(const std::u16string& type, std::vector<std::u16string>& out) {
    ensureLoaded();
    for (DOMElement* rel : relationships())
        if (attr(rel, u"Type") == type) out.push_back(resolve(attr(rel, u"Target")));
}

std::u16string XMLPart::rawTargetForId(const std::u16string& id) {
    ensureLoaded();
    // An external match does not end the search: a later internal relationship with the same id is
    // still found.
    for (DOMElement* rel : relationships())
        if (attr(rel, u"Id") == id && !isExternal(rel)) return toForwardSlashes(attr(rel, u"Target"));
    return {};
}

std::u16string XMLPart::targetForId(const std::u16string& id) {
    std::u16string raw = rawTargetForId(id);
    // Without this check "NULL" would resolve like a file name beside the part, such as
    // ppt/slides/NULL.
    if (raw == u"NULL") return {};
    return resolveRelationshipTarget(partName_, raw);
}

// Unlike targetForId, the first relationship with the id decides, even an external one. Unknown
// ids add nothing, so positions in out need not match those in ids; earlier contents of out are
// kept.
void XMLPart::targetsForIds(const std::vector<std::u16string>& ids, std::vector<std::u16string>& out) {
    ensureLoaded();
    std::vector<DOMElement*> rels = relationships();
    for (const auto& id : ids) {
        for (DOMElement* rel : rels) {
            if (attr(rel, u"Id") != id) continue;
            out.push_back(isExternal(rel) ? std::u16string() : resolve(attr(rel, u"Target")));
            break;
        }
    }
}

std::u16string XMLPart::officeDocumentTarget() { return targetForType(ooxml::kRelTypeOfficeDocument); }

std::u16string XMLPart::vmlDrawingTarget() {
    std::u16string t = targetForType(ooxml::kRelTypeVmlDrawing);
    // A target ending in "/" names a folder, not a part, and is treated as none.
    return t.empty() || t.back() == u'/' ? std::u16string() : t;
}

std::u16string XMLPart::slideLayoutTarget() {
    std::u16string t = targetForType(ooxml::kRelTypeSlideLayout);
    return t.empty() || t.back() == u'/' ? std::u16string() : t;
}

void XMLPart::slideMasterTargets(std::vector<std::u16string>& out) { targetsForType(ooxml::kRelTypeSlideMaster, out); }
void XMLPart::headerTargets(std::vector<std::u16string>& out) { targetsForType(ooxml::kRelTypeHeader, out); }
void XMLPart::footerTargets(std::vector<std::u16string>& out) { targetsForType(ooxml::kRelTypeFooter, out); }

void XMLPart::detachRelationship(const std::u16string& id) {
    ensureLoaded();
    for (DOMElement* rel : relationships()) {
        // Even an explicit "Internal" is passed over, and a second call for the same id finds
        // nothing left to change.
        if (attr(rel, u"Id") != id || hasAttr(rel, u"TargetMode")) continue;
        setAttr(rel, u"TargetMode", u"External");
        setAttr(rel, u"Target", u"NULL");
        setAttr(rel, u"Type", ooxml::kRelTypeOleObject);
        save();
        return;
    }
}

// With "../media/image1.png", the value ".jpeg" gives "../media/image1.jpeg" and "image12.jpeg"
// gives "../media/image12.jpeg". Targets are read afresh for each pair, so a second pair for the
// same id works on the result of the first.
void XMLPart::applyRelationshipUpdates(const std::vector<std::pair<std::u16string, std::u16string>>& updates) {
    ensureLoaded();
    std::vector<DOMElement*> rels = relationships();
    bool changed = false;
    for (const auto& [id, value] : updates) {
        for (DOMElement* rel : rels) {
            if (attr(rel, u"Id") != id || isExternal(rel)) continue;
            std::u16string target = toForwardSlashes(attr(rel, u"Target"));
            std::u16string updated =
                !value.empty() && value[0] == u'.' ? replaceExtension(target, value) : siblingPartName(target, value);
            setAttr(rel, u"Target", updated);
            changed = true;
            break;
        }
    }
    if (changed) save();
}

// The preview target must be target text such as "../media/image9.emf"; a full part name without a
// leading "/" would be resolved below this part's folder.
void XMLPart::retargetAsImage(const std::u16string& objectRelationshipId, const std::u16string& previewTarget) {
    ensureLoaded();
    for (DOMElement* rel : relationships()) {
        if (attr(rel, u"Id") != objectRelationshipId) continue;
        setAttr(rel, u"Type", ooxml::kRelTypeImage);
        setAttr(rel, u"Target", previewTarget);
        save();
        return;
    }
}

std::u16string XMLPart::nextRelationshipId() {
    ensureLoaded();
    std::int64_t largest = 0;
    for (DOMElement* rel : relationships()) {
        // Ids shorter than four characters ("R1") count as 0.
        std::u16string id = attr(rel, u"Id");
        // Also keeps substr(3) in range, since it throws on a shorter text.
        if (id.size() <= 3) continue;
        std::int64_t n = leadingInt32(std::u16string_view(id).substr(3));
        if (n > largest) largest = n;
    }
    // Computed in 64 bits, so rId2147483647 is followed by rId2147483648 without overflow.
    std::string number = std::to_string(largest + 1);
    return u"rId" + std::u16string(number.begin(), number.end());
}

void XMLPart::removeRelationshipsTo(const std::u16string& partName) {
    ensureLoaded();
    for (DOMElement* rel : relationships()) {
        // The type is part of the match: an image relationship to the same part stays.
        if (attr(rel, u"Type") != ooxml::kRelTypeVmlDrawing || resolve(attr(rel, u"Target")) != partName) continue;
        rel->getParentNode()->removeChild(rel)->release();
        save();
        return;
    }
}

void XMLPart::renameTargets(const std::u16string& oldPartName, const std::u16string& newPartName) {
    ensureLoaded();
    const std::u16string newFileName = fileNameOf(newPartName);
    bool changed = false;
    for (DOMElement* rel : relationships()) {
        if (isExternal(rel)) continue;
        std::u16string target = toForwardSlashes(attr(rel, u"Target"));
        // Comparing resolved names catches each spelling: "../media/image2.png" and
        // "/ppt/media/image2.png" are the same part seen from ppt/slides.
        if (target == u"NULL" || resolveRelationshipTarget(partName_, target) != oldPartName) continue;
        setAttr(rel, u"Target", siblingPartName(target, newFileName));
        changed = true;
    }
    if (changed) save();
}
