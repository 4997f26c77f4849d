/*
 * Reads the sheets' relationship ids in document order, resolves them through the workbook's
 * relationships part and keeps the names, so that later calls only copy the kept list.
 */
#include "engine/xlsx/XLSXWorkbook.h"

#include "engine/ooxml/OOXMLNames.h"
#include "engine/ooxml/PartNames.h"
#include "engine/xlsx/WorksheetScanner.h"
#include "engine/xml/XMLAttributes.h"
#include "engine/xml/XMLStrings.h"

XLSXWorkbook::XLSXWorkbook(std::u16string partName, ZipCompression& zip) : XMLPart(std::move(partName), zip) {}

void XLSXWorkbook::sheetParts(std::vector<std::u16string>& out) {
    if (!read_) {
        ensureLoaded();
        sheetIds_.clear();
        for (const auto* sheet : xml::elementsNS(&requireDocument(), spreadsheetml::kMainNs, u"sheet"))
            sheetIds_.push_back(getAttributeText(sheet->getAttributes(), u"id", ooxml::kOfficeRelationshipsNs));
        sheetNames_.clear();
        if (!sheetIds_.empty()) {
            XMLPart rels(relsPathOf(partName()), zip());
            rels.targetsForIds(sheetIds_, sheetNames_);
        }
        // Set last: if loading or resolving throws, the next call starts again, with both lists
        // cleared first.
        read_ = true;
    }
    out = sheetNames_;
}
