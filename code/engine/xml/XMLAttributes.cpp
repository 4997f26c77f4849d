/*
 * Finds one attribute in a DOM attribute map and reads, changes or removes it, with findAttribute
 * as the first step of each operation. Reading treats a null map like an absent attribute and
 * gives empty text, which the number readers pass on to the leading-number parsers. Writing
 * changes only what is already there, and removal alone treats absence as an error.
 */
#include "engine/xml/XMLAttributes.h"

#include <xercesc/dom/DOM.hpp>

#include "engine/xml/NumberText.h"
#include "engine/xml/XMLExceptions.h"
#include "engine/xml/XMLStrings.h"

using namespace xercesc;

namespace {

// With an empty namespace the map compares the qualified name, so r:id is found as "r:id" and not
// as "id".
DOMAttr* findAttribute(const DOMNamedNodeMap* attributes, const std::u16string& localName, const std::u16string& ns) {
    if (!attributes) return nullptr;
    DOMNode* node = ns.empty() ? attributes->getNamedItem(xml::x(localName))
                               : attributes->getNamedItemNS(xml::x(ns), xml::x(localName));
    return dynamic_cast<DOMAttr*>(node);
}

} // namespace

std::u16string getAttributeText(const DOMNamedNodeMap* attributes, const std::u16string& localName,
                                const std::u16string& ns) {
    const DOMAttr* attr = findAttribute(attributes, localName, ns);
    return attr ? xml::str(attr->getValue()) : std::u16string();
}

std::int32_t getIntAttribute(const DOMNamedNodeMap* attributes, const std::u16string& localName,
                             const std::u16string& ns) {
    // Text such as "12ab" gives 12. An absent attribute gives 0 just as "0" does; attributeExists
    // tells them apart.
    return leadingInt32(getAttributeText(attributes, localName, ns));
}

double getDoubleAttribute(const DOMNamedNodeMap* attributes, const std::u16string& localName, const std::u16string& ns) {
    return leadingDouble(getAttributeText(attributes, localName, ns));
}

bool attributeExists(const DOMNamedNodeMap* attributes, const std::u16string& localName, const std::u16string& ns) {
    return findAttribute(attributes, localName, ns) != nullptr;
}

void setAttributeText(DOMNamedNodeMap* attributes, const std::u16string& value, const std::u16string& localName,
                      const std::u16string& ns) {
    if (DOMAttr* attr = findAttribute(attributes, localName, ns)) attr->setValue(xml::x(value));
}

void dropAttribute(DOMNamedNodeMap* attributes, const std::u16string& localName, const std::u16string& ns) {
    // This test also stops a null map before it is dereferenced below.
    if (!findAttribute(attributes, localName, ns))
        throw qvDOMException(new StringErrorDetail(u"DOMException: attribute " + localName + u" not found"));
    try {
        DOMNode* removed = ns.empty() ? attributes->removeNamedItem(xml::x(localName))
                                      : attributes->removeNamedItemNS(xml::x(ns), xml::x(localName));
        // The removed node is detached and now belongs to the caller, so pointers to it end here.
        removed->release();
    } catch (const DOMException& e) {
        throw qvDOMException(new StringErrorDetail(u"DOMException: " + xml::str(e.getMessage())));
    }
}
