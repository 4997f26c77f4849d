// One drawing of the document's drawing group (a DgContainer in DggInfo) as a flat record list,
// with the byte that follows it inside DggInfo (the next drawing's kind; none after the last).
#pragma once

#include <cstdint>
#include <optional>

#include "engine/records/RecordList.h"

struct Drawing {
    std::uint32_t position = 0;  // of the DgContainer's header in the table stream
    std::uint32_t totalSize = 0; // 8 + its length
    RecordList records;
    std::optional<std::uint8_t> trailingByte;
};
