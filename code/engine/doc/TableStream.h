// The table stream "0Table" or "1Table": bin tables, fields, piece table, DOP, drawing group.
#pragma once

#include <string>

#include "engine/doc/WordStream.h"

class OLEStorage;

class TableStream : public WordStream {
public:
    // A stream that cannot be opened leaves the object not open.
    TableStream(OLEStorage& source, std::u16string name);
};

// The first 16 bits of the document properties; IOException "DOP too small" below 2 bytes.
std::uint16_t readDopFlags(TableStream& table, std::uint32_t fcDop, std::uint32_t lcbDop);
