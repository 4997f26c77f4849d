// One application segment of a JPEG source kept for re-encoding. Copies share the payload.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct JPEGSegment {
    int marker = 0; // 0xE0 + n for APPn
    std::int32_t length = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> payload;
};

using JPEGSegmentList = std::vector<JPEGSegment>;
