/*
 * Lists the layout part names of a slide master, reading the master and its relationships once and
 * answering later calls from the names it kept.
 */
#include "engine/pptx/SlideMasterPart.h"

#include "engine/ooxml/OOXMLNames.h"
#include "engine/ooxml/PartNames.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"

SlideMasterPart::SlideMasterPart(std::u16string partName, ZipCompression& zip) : XMLPart(std::move(partName), zip) {}

void SlideMasterPart::appendLayouts(std::vector<std::u16string>& partNames) {
    // The loaded state also stands for a filled layouts_, so nothing may load the part before the
    // first call here.
    if (!isLoaded()) {
        ensureLoaded();
        std::vector<std::u16string> ids;
        for (const auto* layoutId : xml::elementsNS(document(), ooxml::kPresentationMLNs, u"sldLayoutId"))
            ids.push_back(getAttributeText(layoutId->getAttributes(), u"id", ooxml::kOfficeRelationshipsNs));
        std::vector<std::u16string> targets;
        if (!ids.empty()) {
            XMLPart rels(relsPathOf(partName()), zip());
            rels.targetsForIds(ids, targets);
        }
        for (auto& target : targets)
            if (!target.empty()) layouts_.push_back(std::move(target));
    }
    partNames.insert(partNames.end(), layouts_.begin(), layouts_.end());
}
