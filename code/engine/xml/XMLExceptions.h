// Failures of the XML layer. Library exceptions (Xerces XMLException, DOMException,
// SAXParseException, out-of-memory) never leave the layer: they are turned into these.
#pragma once

#include "engine/errors/Exception.h"

TRM_DECLARE_EXCEPTION(qvXMLGeneralException, Exception, u"XML general exception");
TRM_DECLARE_EXCEPTION(qvXMLException, qvXMLGeneralException, u"XML exception parsing file");
TRM_DECLARE_EXCEPTION(qvDOMException, qvXMLGeneralException, u"DOM exception");
