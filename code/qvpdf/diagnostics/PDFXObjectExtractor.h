// Writes the decoded samples of every image element (XObjects and inline images, once per
// placement) to "image<n>.tmp" in a folder, n counting from 1 over the whole document. The file
// holds the samples with no header. Names are made from the counter only, never from the PDF.
// An image whose samples the PDF library cannot give is skipped and does not move the counter.
// Throws FileCreateException when a file cannot be created and IOException when it cannot be
// written (both with the errno).
#pragma once

#include <string>

#include "qvpdf/diagnostics/PDFPageLogger.h"

class PDFXObjectExtractor : public PDFPageLogger {
public:
    explicit PDFXObjectExtractor(std::u16string outputFolder) : outputFolder_(std::move(outputFolder)) {}

protected:
    bool onImage(pdflib::Document& document, pdflib::Element& image) override;

private:
    std::u16string outputFolder_;
    int imageCounter_ = 0;
};
