/*
 * Judges a record by its sizes and its reason fields together: 99 after 100 passes, 100 after 100
 * does not. The omit and repeated flags and an asciiFilter of 1 do not count against it.
 */
#include "qvpdf/log/PDFImageLogRecord.h"

bool PDFImageLogRecord::isClean() const {
    const bool smaller = imageSizeAfter < imageSizeBefore || (imageSizeAfter == 0 && imageSizeBefore == 0);
    return smaller && external.empty() && mask.empty() && decodeArray.empty() && colourspace.empty() &&
           components.empty() && filter.empty() && bitsPerComp.empty() && alternate.empty() &&
           smaskMatte.empty() && decodeParams.empty() && resizeNegative.empty() && filterExists.empty() &&
           getImageException.empty() && resizeRawImageProblem.empty() && generalException.empty() &&
           !multipleFilters && asciiFilter != 2;
}
