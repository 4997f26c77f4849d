// One drawing of the document's drawing group (a DgContainer in DggInfo) as a flat record list,
// with the byte that follows it (the next drawing's kind).
#pragma once

#include <cstdint>

#include "engine/records/RecordList.h"

struct Drawing {
    std::uint32_t position = 0;  // of the DgContainer's header in the table stream
    std::uint32_t totalSize = 0; // 8 + its length
    RecordList records;
    std::uint8_t trailingByte = 0;
};
