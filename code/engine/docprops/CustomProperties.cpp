/*
 * Loads the user-defined properties of a package's custom properties part into a map on first use
 * and merges changed entries back into the part's XML. The temporary file part_ carries the part
 * between the two: loading extracts into it, ensurePart() writes an empty document there when the
 * archive has no part, and save() parses it, edits the tree, writes it back and puts it into the
 * archive. Callers alter properties_ through shared pointers while saved_ keeps the values last
 * known in the part; comparing the two decides which elements save() touches.
 */
#include "engine/docprops/CustomProperties.h"

#include <algorithm>
#include <limits>

#include "engine/ooxml/ContentTypes.h"
#include "engine/ooxml/OOXMLNames.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/streams/TempFile.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLPlatform.h"
#include "engine/xml/XMLStrings.h"
#include "engine/zip/ZipCompression.h"

using namespace xercesc;

const std::u16string CustomProperties::kPartName = u"docProps/custom.xml";
const std::u16string CustomProperties::kNamespace =
    u"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
const std::u16string CustomProperties::kValueTypesNamespace =
    u"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
const std::u16string CustomProperties::kRelationshipType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";
const std::u16string CustomProperties::kUserDefinedFormatId = u"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

namespace {

const std::u16string kXmlnsNamespace = u"http://www.w3.org/2000/xmlns/";

// Folds only A to Z, which is enough for the hexadecimal digits of a format identifier; other
// letters must match exactly.
bool sameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
               return lower(x) == lower(y);
           });
}

std::u16string attribute(const DOMElement* e, const char16_t* name) {
    return getAttributeText(e->getAttributes(), name, u"");
}

bool isUserDefined(const DOMElement* property) {
    return sameIgnoringCase(attribute(property, u"fmtid"), CustomProperties::kUserDefinedFormatId);
}

// The result is a separate list, so setValue() can remove these children from the property while
// walking it.
std::vector<DOMElement*> valueElements(const DOMElement* property) {
    std::vector<DOMElement*> out;
    for (DOMNode* n = property->getFirstChild(); n; n = n->getNextSibling())
        if (n->getNodeType() == DOMNode::ELEMENT_NODE &&
            xml::str(n->getNamespaceURI()) == CustomProperties::kValueTypesNamespace)
            out.push_back(static_cast<DOMElement*>(n));
    return out;
}

// Type and value from the value elements; the last one wins.
CustomProperty readProperty(const DOMElement* property) {
    CustomProperty p;
    for (const DOMElement* v : valueElements(property)) {
        p.type = xml::str(v->getLocalName());
        // Only the first child node is looked at. For a vector that child is an element, which has
        // no node value in the DOM, so the property reads as type "vector" with an empty value.
        const DOMNode* first = v->getFirstChild();
        p.value = first ? xml::str(first->getNodeValue()) : std::u16string();
    }
    return p;
}

// Leading decimal digits of the text; 0 without any, saturating.
std::uint64_t leadingNumber(std::u16string_view text) {
    std::uint64_t n = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        // The limit leaves room for one more digit up to 9: 1844674407370955160 * 10 + 9 still
        // fits in 64 bits. A larger n becomes the maximum and stays there for the remaining
        // digits.
        n = n > (std::numeric_limits<std::uint64_t>::max() - 9) / 10 ? std::numeric_limits<std::uint64_t>::max()
                                                                       : n * 10 + static_cast<unsigned>(c - u'0');
    }
    return n;
}

std::u16string decimal(std::uint64_t n) {
    std::string ascii = std::to_string(n);
    return std::u16string(ascii.begin(), ascii.end());
}

// A qualified name with the prefix that the element in scope uses for the namespace, declaring
// "fallback" on the root when the namespace has no prefix yet.
std::u16string qualified(DOMElement* root, const std::u16string& ns, const std::u16string& fallback,
                         const std::u16string& localName) {
    // An unprefixed name is right when the root's default namespace is the wanted one. With xmlns
    // set to the custom properties namespace and xmlns:vt to the value types, "property" stays as
    // it is and "lpwstr" becomes "vt:lpwstr".
    if (xml::str(root->lookupNamespaceURI(nullptr)) == ns)
        return localName;
    const XMLCh* prefix = root->lookupPrefix(xml::x(ns));
    if (prefix && *prefix)
        return xml::str(prefix) + u":" + localName;
    root->setAttributeNS(xml::x(kXmlnsNamespace), xml::x(u"xmlns:" + fallback), xml::x(ns));
    return fallback + u":" + localName;
}

void setValue(DOMDocument* doc, DOMElement* root, DOMElement* property, const CustomProperty& p) {
    // Every old value element goes, since readProperty() lets the last one win; attributes and
    // children outside the value namespace stay. A removed node belongs to no parent, hence the
    // explicit release.
    for (DOMElement* old : valueElements(property))
        property->removeChild(old)->release();
    DOMElement* value = doc->createElementNS(xml::x(CustomProperties::kValueTypesNamespace),
                                             xml::x(qualified(root, CustomProperties::kValueTypesNamespace, u"vt", p.type)));
    value->appendChild(doc->createTextNode(xml::x(p.value)));
    property->appendChild(value);
}

} // namespace

CustomProperties::CustomProperties(ZipCompression& zip) : zip_(zip), part_(std::make_shared<TempFile>()) {}

CustomProperties::~CustomProperties() = default;

void CustomProperties::ensureLoaded() {
    if (loaded_)
        return;
    zip_.open();
    if (zip_.exists(kPartName)) {
        zip_.extractEntry(kPartName, *part_);
        XMLParserPtr parser = constructXMLParser();
        DOMDocument* doc = parseXMLFile(*parser, part_->getPath());
        for (DOMElement* e : xml::elementsNS(doc, kNamespace, u"property")) {
            if (!isUserDefined(e))
                continue;
            CustomProperty p = readProperty(e);
            std::u16string name = attribute(e, u"name");
            // Two separate copies: the shared one is handed out by get() and may change, the other
            // stays as read for the comparison in save(). When a name occurs twice the later
            // element wins here, as it does in byName in save().
            properties_[name] = std::make_shared<CustomProperty>(p);
            saved_[name] = p;
        }
    }
    zip_.endRead();
    // Set last, so that a load ended by an exception is tried again on the next call.
    loaded_ = true;
}

bool CustomProperties::has(const std::u16string& name) {
    ensureLoaded();
    return properties_.count(name) != 0;
}

std::shared_ptr<CustomProperty> CustomProperties::get(const std::u16string& name) {
    ensureLoaded();
    // Indexing inserts a null pointer for a missing name, which is replaced by an empty property
    // below; from then on has() is true for that name.
    auto& entry = properties_[name];
    if (!entry)
        entry = std::make_shared<CustomProperty>();
    return entry;
}

void CustomProperties::save() {
    if (!loaded_)
        return;
    zip_.open();
    // Must come before the parse below: for a package without the part it is what fills the
    // temporary file, and it adds the entry that replaceEntry() later replaces.
    ensurePart();
    zip_.endRead();

    ContentTypes contentTypes(zip_);
    if (!contentTypes.hasCustomPropertiesOverride()) {
        contentTypes.addCustomPropertiesOverride(u"/" + kPartName);
        contentTypes.save();
    }

    XMLParserPtr parser = constructXMLParser();
    DOMDocument* doc = parseXMLFile(*parser, part_->getPath());
    DOMElement* root = doc->getDocumentElement();
    if (!root)
        throw qvDOMException(new StringErrorDetail(u"DOMException: no document element in " + kPartName));
    try {
        std::map<std::u16string, DOMElement*> byName; // the element each name was read from
        // Starting at 1 makes 2 the first pid given out in an empty part.
        std::uint64_t highestPid = 1;
        for (DOMElement* e : xml::elementsNS(doc, kNamespace, u"property")) {
            // Properties with other format identifiers count too, because a pid must be unique in
            // the whole part: with a foreign property at pid 9 the next new one gets 10.
            highestPid = std::max(highestPid, leadingNumber(attribute(e, u"pid")));
            if (isUserDefined(e))
                byName[attribute(e, u"name")] = e;
        }
        for (const auto& [name, property] : properties_) {
            if (property->type.empty())
                continue;
            auto saved = saved_.find(name);
            // Skipping equal entries is more than a saving of work: setValue() writes a single
            // text node, so rewriting an untouched vector would lose its members.
            if (saved != saved_.end() && saved->second == *property)
                continue;
            DOMElement* element;
            if (auto found = byName.find(name); found != byName.end()) {
                element = found->second;
            } else {
                element = doc->createElementNS(xml::x(kNamespace), xml::x(qualified(root, kNamespace, u"op", u"property")));
                element->setAttribute(xml::x(u"name"), xml::x(name));
                element->setAttribute(xml::x(u"fmtid"), xml::x(kUserDefinedFormatId));
                // The map is ordered by name, so new properties are numbered in name order: "a"
                // and "b" added to an empty part get 2 and 3.
                element->setAttribute(xml::x(u"pid"), xml::x(decimal(++highestPid)));
                root->appendChild(element);
            }
            setValue(doc, root, element, *property);
        }
    } catch (const DOMException& e) {
        throw qvDOMException(new StringErrorDetail(u"DOMException: " + xml::str(e.getMessage())));
    }
    // The temporary file now matches the archive entry, so a later save() on this object starts
    // from the edited XML.
    writeXMLFile(doc, part_->getPath());

    zip_.open();
    zip_.replaceEntry(part_->getPath(), kPartName);
    zip_.endChange();
    // Reached only after the entry was replaced; if a step above throws, the changes still differ
    // from saved_ and the next save() writes them again.
    for (const auto& [name, property] : properties_)
        if (!property->type.empty())
            saved_[name] = *property;
}

void CustomProperties::ensurePart() {
    if (zip_.exists(kPartName))
        return;
    DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(u"Core");
    // Declared outside the try block so that both handlers can release it; a document made by
    // createDocument() belongs to the caller.
    DOMDocument* doc = nullptr;
    try {
        doc = impl->createDocument(xml::x(kNamespace), u"Properties", nullptr);
        // Declaring the prefix on the root now lets qualified() find "vt" when the first value is
        // written.
        doc->getDocumentElement()->setAttributeNS(xml::x(kXmlnsNamespace), u"xmlns:vt", xml::x(kValueTypesNamespace));
        writeXMLFile(doc, part_->getPath());
    } catch (const DOMException& e) {
        if (doc)
            doc->release();
        throw qvDOMException(new StringErrorDetail(u"DOMException: " + xml::str(e.getMessage())));
    } catch (...) {
        if (doc)
            doc->release();
        throw;
    }
    doc->release();
    zip_.addEntry(part_->getPath(), kPartName);
    // The relationship is added together with the new entry; when the part already exists the
    // early return leaves the package relationships alone.
    addPackageRelationship();
    zip_.reserved();
}

// The new Id is one above the highest "rId<n>" (exact letters), or rId1 when there is none.
void CustomProperties::addPackageRelationship() {
    XMLPart rels(u"_rels/.rels", zip_);
    rels.load();
    std::uint64_t highest = 0;
    for (DOMElement* e : xml::elementsNS(rels.document(), ooxml::kPackageRelationshipsNs, u"Relationship")) {
        std::u16string id = attribute(e, u"Id");
        // Digits count up to the first other character: "rId7" gives 7, "rId12a" gives 12, while
        // "rid9" and "R5" are passed over.
        if (id.starts_with(u"rId"))
            highest = std::max(highest, leadingNumber(std::u16string_view(id).substr(3)));
    }
    std::uint64_t next = highest == std::numeric_limits<std::uint64_t>::max() ? highest : highest + 1;
    rels.addRelationship(u"rId" + decimal(next), kRelationshipType, kPartName);
}
