// Parses arbitrary bytes as a property-set stream, reads properties by id and name, adds a named
// property and writes the stream again; what is written must parse.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/olestorage/PropertySet.h"

using namespace olestorage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PropertySetStream set;
    if (set.parse(std::string_view(reinterpret_cast<const char*>(data), size)) != S_OK)
        return 0;
    PropertyValue v;
    for (const Guid* fmtid : {&FMTID_DocSummaryInformation, &FMTID_UserDefinedProperties}) {
        for (std::uint32_t id = 1; id < 40; ++id)
            set.readById(*fmtid, id, v);
        set.readByName(*fmtid, u"QVTAG", v);
        if (set.writeByName(*fmtid, u"QVTAG", PropertyValue::blob("\x01\x02")) == S_OK &&
            set.writeByName(*fmtid, u"QVTAG2", PropertyValue::lpstr("0102")) == S_OK) {
            PropertySetStream again;
            if (again.parse(set.serialize()) != S_OK || again.readByName(*fmtid, u"QVTAG2", v) != S_OK)
                std::abort();
        }
    }
    return 0;
}
