// Failures of the XML layer. Library exceptions (Xerces XMLException, DOMException,
// SAXParseException, out-of-memory) never leave the layer: they are turned into these.
#pragma once

#include "engine/errors/Exception.h"

TRM_DECLARE_EXCEPTION(qvXMLGeneralException, Exception, u"XML general exception");
TRM_DECLARE_EXCEPTION(qvXMLException, qvXMLGeneralException, u"XML exception parsing file");
TRM_DECLARE_EXCEPTION(qvDOMException, qvXMLGeneralException, u"DOM exception");

// Details of the parse refusals that do not come from the library.
inline constexpr char16_t kXMLNestedTooDeeply[] = u"Error Parsing file: elements nested too deeply";
inline constexpr char16_t kXMLTooManyAttributes[] = u"Error Parsing file: an element has too many attributes";
inline constexpr char16_t kXMLDoctypeRefused[] =
    u"Error Parsing file: a document type declaration is not allowed in a package part";
