// The base of the diagnostic walkers: keeps the 1-based number of the page being walked (an image
// inside a form counts for the page that draws the form). Changes nothing in the document.
#pragma once

#include "qvpdf/walk/PDFImageParser.h"

class PDFPageLogger : public PDFImageParser {
protected:
    bool beginPage(const pdflib::Page& page) override;
    bool onImage(pdflib::Document& document, pdflib::Element& image) override;
    int pageNumber() const { return pageNumber_; }

private:
    int pageNumber_ = 0;
};
