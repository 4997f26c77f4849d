// Inside the layer: what the content walks of one document have cost so far, all passes together,
// against the document's WorkLimits.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/pdflib/Document.h"

namespace pdflib::detail {

class WorkBudget {
public:
    void setLimits(const WorkLimits& limits) { limits_ = limits; }

    // One element handed out. Throws Error (kErrorLimit) once the placements are spent.
    void place();
    // Content gone through: bytes tokenised, or operators of a parsed stream replayed (one unit
    // each). Throws Error (kErrorLimit) once the content is spent.
    void readContent(std::uint64_t units);
    // What content is left to go through.
    std::uint64_t contentLeft() const { return limits_.contentBytes - std::min(content_, limits_.contentBytes); }

private:
    WorkLimits limits_;
    std::uint64_t placements_ = 0;
    std::uint64_t content_ = 0;
};

} // namespace pdflib::detail
