/*
 * Totals the decoded image lengths modulo 2^32; narrowing each length before adding does not
 * change that total.
 */
#include "qvpdf/walk/PDFEstimator.h"

#include "platform/pdflib/Content.h"

bool PDFEstimator::onImage(pdflib::Document&, pdflib::Element& image) {
    imageBytes_ += static_cast<std::uint32_t>(image.image().decodedLength());
    return false;
}
