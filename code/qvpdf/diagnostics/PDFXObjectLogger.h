// Writes the XObject dump: per placement of an image XObject, its page and its dictionary as
// text. Inline images are left out.
#pragma once

#include "qvpdf/diagnostics/PDFPageLogger.h"

class DiagnosticFile;

class PDFXObjectLogger : public PDFPageLogger {
public:
    // The file is the caller's and must outlive the walk.
    explicit PDFXObjectLogger(DiagnosticFile& out) : out_(out) {}

protected:
    bool onImage(pdflib::Document& document, pdflib::Element& image) override;

private:
    DiagnosticFile& out_;
};
