// The order in which the Notes client's per-version registry keys are tried: the newest version
// first, comparing the dot-separated parts as numbers ("10.0" before "9.0" before "8.5").
#pragma once

#include <string>
#include <vector>

// Sorts the key names newest first. A part that is not a number counts as older than any number
// and compares with another such part by its UTF-16 units; equal names keep their order.
void sortNewestVersionFirst(std::vector<std::u16string>& names);
