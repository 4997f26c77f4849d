// The size and reduction texts of the list cells and totals.
#pragma once

#include <cstdint>
#include <string>

// formatFileSize of the size ("0 bytes" for 0), megabytes only when allowed and 1 MiB or more.
std::u16string sizeText(std::uint64_t size, bool allowMegabytes);
// Empty for 0, else sizeText.
std::u16string fileSizeText(std::uint64_t size, bool allowMegabytes);
// The reduction as whole percent, at most "99%"; "<1%" below 1 (files that grew included).
std::u16string reductionText(double percent);
