/*
 * Loads the slide size and the part names of slides and masters from a presentation part. load
 * collects the relationship id of each sldId, then a second XMLPart on the matching .rels part
 * turns the ids into part names. The accessors call ensureLoaded before handing out the stored
 * values.
 */
#include "engine/ooxml/PresentationPart.h"

#include "engine/ooxml/OOXMLNames.h"
#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/Units.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"

using namespace xercesc;

PresentationPart::PresentationPart(std::u16string partName, ZipCompression& zip) : XMLPart(std::move(partName), zip) {}

void PresentationPart::load() {
    XMLPart::load();
    // The lists are filled by appending, so a repeated load would double them without this.
    slideIds_.clear();
    slideParts_.clear();
    masterParts_.clear();
    for (DOMElement* sldId : xml::elementsNS(document(), ooxml::kPresentationMLNs, u"sldId"))
        slideIds_.push_back(getAttributeText(sldId->getAttributes(), u"id", ooxml::kOfficeRelationshipsNs));

    DOMElement* size = xml::firstElementNS(document(), ooxml::kPresentationMLNs, u"sldSz");
    if (!size)
        throw qvXMLException(new StringErrorDetail(u"Error Parsing file: no slide size (sldSz) in " + partName()));
    // Sizes are stored in EMU: a cx of 9144000 becomes 10 inches.
    slideWidth_ = emuToInches(getDoubleAttribute(size->getAttributes(), u"cx", u""));
    slideHeight_ = emuToInches(getDoubleAttribute(size->getAttributes(), u"cy", u""));

    XMLPart rels(relsPathOf(partName()), zip());
    rels.targetsForIds(slideIds_, slideParts_);
    rels.slideMasterTargets(masterParts_);
}

double PresentationPart::slideWidth() {
    ensureLoaded();
    return slideWidth_;
}

double PresentationPart::slideHeight() {
    ensureLoaded();
    return slideHeight_;
}

void PresentationPart::slides(std::vector<std::u16string>& out) {
    ensureLoaded();
    // Appends, so entries already in out are kept.
    out.insert(out.end(), slideParts_.begin(), slideParts_.end());
}

void PresentationPart::slideMasters(std::vector<std::u16string>& out) {
    ensureLoaded();
    out.insert(out.end(), masterParts_.begin(), masterParts_.end());
}
