// The first pass: adds up the decoded length of every image element (once per placement) to
// size the progress range. It reads lengths only, never image data.
#pragma once

#include <cstdint>

#include "qvpdf/walk/PDFImageParser.h"

class PDFEstimator : public PDFImageParser {
public:
    using PDFImageParser::PDFImageParser;

    // Wraps at 32 bits, as the progress range it feeds does.
    std::uint32_t imageBytes() const { return imageBytes_; }

protected:
    bool onImage(pdflib::Document& document, pdflib::Element& image) override;

private:
    std::uint32_t imageBytes_ = 0;
};
