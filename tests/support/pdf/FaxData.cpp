/*
 * Has libtiff compress the rows into a TIFF at the scratch path, then reads the strip back without
 * decoding it, which leaves the bare fax data.
 */
#include "FaxData.h"

#include <tiffio.h>

namespace trmtest {

std::string group4(const std::string& rows, int width, int height, const std::filesystem::path& scratch) {
    TIFF* tif = TIFFOpen(scratch.c_str(), "w");
    if (!tif)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    // One strip holds all rows, so strip 0 is the whole picture.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    TIFFWriteEncodedStrip(tif, 0, const_cast<char*>(rows.data()), static_cast<tmsize_t>(rows.size()));
    // Closing writes the directory, without which the file could not be opened for reading.
    TIFFClose(tif);
    tif = TIFFOpen(scratch.c_str(), "r");
    if (!tif)
        return {};
    std::string raw(static_cast<std::size_t>(TIFFRawStripSize(tif, 0)), '\0');
    TIFFReadRawStrip(tif, 0, raw.data(), static_cast<tmsize_t>(raw.size()));
    TIFFClose(tif);
    return raw;
}

} // namespace trmtest
