// The size the main window's totals row shows: what the listed files held when they were added.
// Worked out from the workflow's list each time, so that no removal or rebuild can leave it
// behind the list. Toolkit-free; main thread only.
#pragma once

#include <cstdint>

class ITRMWorkflow;

std::uint64_t listedOriginalSize(const ITRMWorkflow& workflow);
