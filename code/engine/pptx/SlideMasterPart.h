// A slide master read for its layouts: the p:sldLayoutId list in document order, resolved through
// the master's relationships.
#pragma once

#include <string>
#include <vector>

#include "engine/ooxml/XMLPart.h"

class SlideMasterPart : public XMLPart {
public:
    SlideMasterPart(std::u16string partName, ZipCompression& zip);

    // Appends the master's layout part names (ids without an internal target are passed over).
    // Reads the part on the first call only.
    void appendLayouts(std::vector<std::u16string>& partNames);

private:
    std::vector<std::u16string> layouts_;
};
