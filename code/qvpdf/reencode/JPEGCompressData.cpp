/*
 * Works out row length in bytes from colour type and width.
 */
#include "qvpdf/reencode/JPEGCompressData.h"

std::int32_t JPEGCompressData::getStride() const {
    const int components = colourType_ == 8 ? 4 : colourType_ == 2 ? 3 : 1;
    return components * width_;
}
