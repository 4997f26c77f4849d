// The smallest PNG bit depth that holds a palette of the given number of entries.
#pragma once

#include <cstddef>

constexpr int paletteBitDepth(std::size_t entries) {
    return entries <= 2 ? 1 : entries <= 4 ? 2 : entries <= 16 ? 4 : 8;
}
