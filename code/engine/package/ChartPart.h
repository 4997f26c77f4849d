// A chart part of a package, read for the relationship of its embedded data (c:externalData).
#pragma once

#include <string>

#include "engine/ooxml/XMLPart.h"

class ChartPart : public XMLPart {
public:
    ChartPart(std::u16string partName, ZipCompression& zip);

    // The r:id of the chart's only c:externalData; empty when there is not exactly one. Loads
    // the part on first use.
    std::u16string externalDataRelId();
    // The chart's relationships part.
    std::u16string relsPath() const;
};
