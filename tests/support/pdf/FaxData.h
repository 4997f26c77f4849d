// Bi-level picture data as fax pictures store it, made by libtiff's encoder.
#pragma once

#include <filesystem>
#include <string>

namespace trmtest {

// CCITT Group 4 data of 1-bit rows (packed, high bit first, 1 = black; each row padded to whole
// bytes), as /CCITTFaxDecode with /K -1 reads it. scratch is a file the encoder may write.
std::string group4(const std::string& rows, int width, int height, const std::filesystem::path& scratch);

} // namespace trmtest
