// Writes the metadata of placed content: per "PlacedGraphic" or "PlacedPDF" container with a
// property list, "marked_content_pg<page>_mc<n>.tmp" in a folder (n counts the page's qualifying
// containers from 1), holding the /Metadata stream's dictionary as text, a line feed and its
// stored bytes; empty when the container has no such stream. Outputs that cannot be written are
// remembered (allWritten).
#pragma once

#include <string>

#include "qvpdf/diagnostics/PDFPageLogger.h"

class PDFMCLogger : public PDFPageLogger {
public:
    explicit PDFMCLogger(std::u16string outputFolder) : outputFolder_(std::move(outputFolder)) {}

    bool allWritten() const { return allWritten_; }

protected:
    bool beginPage(const pdflib::Page& page) override;
    bool onContainer(pdflib::Document& document, pdflib::Element& container) override;

private:
    std::u16string outputFolder_;
    int containerCounter_ = 0;
    bool allWritten_ = true;
};
