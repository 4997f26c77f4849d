/*
 * Looks up a chart's embedded data reference in its DOM, and derives the relationships part's name
 * from the part name alone, without loading anything.
 */
#include "engine/package/ChartPart.h"

#include "engine/ooxml/OOXMLNames.h"
#include "engine/ooxml/PartNames.h"
#include "engine/package/CommonUtilityXML.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"

ChartPart::ChartPart(std::u16string partName, ZipCompression& zip) : XMLPart(std::move(partName), zip) {}

std::u16string ChartPart::externalDataRelId() {
    // Must come first, because the search below runs on the document this loads.
    ensureLoaded();
    auto found = xml::elementsNS(document(), drawingml::kChartNs, u"externalData");
    if (found.size() != 1) return {};
    return getAttributeText(found.front()->getAttributes(), u"id", ooxml::kOfficeRelationshipsNs);
}

std::u16string ChartPart::relsPath() const { return relsPathOf(partName()); }
