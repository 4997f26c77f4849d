// XMLCh is char16_t in the Xerces build we use, so UTF-16 strings pass to and from the DOM as they
// are. Small DOM helpers shared by the XML part classes.
#pragma once

#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>

static_assert(sizeof(XMLCh) == sizeof(char16_t), "Xerces must use 16-bit XMLCh");

namespace xml {

inline const XMLCh* x(const std::u16string& s) { return reinterpret_cast<const XMLCh*>(s.c_str()); }
inline const XMLCh* x(const char16_t* s) { return reinterpret_cast<const XMLCh*>(s); }
inline std::u16string str(const XMLCh* s) {
    return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : std::u16string();
}

// Every element below the node (the node excluded), in document order, with that namespace and
// local name.
std::vector<xercesc::DOMElement*> elementsNS(const xercesc::DOMNode* node, const std::u16string& ns,
                                             const std::u16string& localName);
// The first such element, or null.
xercesc::DOMElement* firstElementNS(const xercesc::DOMNode* node, const std::u16string& ns,
                                    const std::u16string& localName);
// Text content of the node; empty for null.
std::u16string textOf(const xercesc::DOMNode* node);
// The node's local name (its name when it has none, as attributes parsed without namespaces and
// the document node); empty for null.
std::u16string localName(const xercesc::DOMNode* node);

} // namespace xml
