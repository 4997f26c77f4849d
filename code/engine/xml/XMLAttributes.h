// Attribute operations on an element's attribute map. The attribute is looked up by its plain name
// when the namespace is empty, otherwise by namespace and local name.
#pragma once

#include <cstdint>
#include <string>

#include <xercesc/dom/DOMNamedNodeMap.hpp>

// The value; empty when the attribute is absent or the map is null.
std::u16string getAttributeText(const xercesc::DOMNamedNodeMap* attributes, const std::u16string& localName,
                                const std::u16string& ns);
// The value read as a decimal number (leading blanks and sign allowed, reading stops at the first
// character that cannot continue it); 0 when absent or without digits.
std::int32_t getIntAttribute(const xercesc::DOMNamedNodeMap* attributes, const std::u16string& localName,
                             const std::u16string& ns);
double getDoubleAttribute(const xercesc::DOMNamedNodeMap* attributes, const std::u16string& localName,
                          const std::u16string& ns);
bool attributeExists(const xercesc::DOMNamedNodeMap* attributes, const std::u16string& localName,
                     const std::u16string& ns);
// Sets the value of an attribute that is present; an absent attribute is left absent.
void setAttributeText(xercesc::DOMNamedNodeMap* attributes, const std::u16string& value, const std::u16string& localName,
                      const std::u16string& ns);
// Removes the attribute and releases it. Throws qvDOMException when it is absent.
void dropAttribute(xercesc::DOMNamedNodeMap* attributes, const std::u16string& localName, const std::u16string& ns);
