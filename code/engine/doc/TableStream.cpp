/*
 * Opens a table stream by name and reads the leading flag word of the document properties.
 */
#include "engine/doc/TableStream.h"

#include "engine/errors/Exception.h"
#include "engine/ole/OLEStream.h"

TableStream::TableStream(OLEStorage& source, std::u16string name) : WordStream(std::move(name)) {
    // The parameter was moved into the base class, so the name is read back from there.
    oleStream().open(source, this->name());
}

std::uint16_t readDopFlags(TableStream& table, std::uint32_t fcDop, std::uint32_t lcbDop) {
    if (lcbDop < 2)
        throw IOException(new DamagedFileDetail(u"DOP too small"));
    return table.u16At(fcDop);
}
