// The format of a picture part as its first four bytes show it. Codes: 1 not a picture the
// optimiser handles, 2 PNG, 3 JPEG, 4 TIFF, 5 BMP, 7 WMF (plain or placeable), 8 EMF.
#pragma once

#include <cstddef>
#include <string>

class ZipCompression;

// 1 for fewer than four bytes.
int pictureTypeFromBytes(const unsigned char* bytes, std::size_t count);

// Extracts the media part into a temporary file (deleted again) and sniffs it. An empty name, an
// empty or short part give 1; zip failures (a missing entry among them) pass to the caller.
int sniffPictureType(ZipCompression& zip, const std::u16string& mediaPartName);
