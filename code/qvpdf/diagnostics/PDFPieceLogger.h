// Dumps the private application data of a document: the catalog's /PieceInfo ("Root"), then each
// page's ("Page <n>"), each as its place and its value as text. Writes nothing, and creates no
// file, when there is none.
#pragma once

#include <string>

#include "qvpdf/diagnostics/DiagnosticFile.h"

namespace pdflib {
class Document;
}

class PDFPieceLogger {
public:
    PDFPieceLogger() = default;
    virtual ~PDFPieceLogger() = default;

    // False on a PDF library error (nothing written) or when the output cannot be written.
    bool write(const pdflib::Document& document, const std::u16string& outputPath);

private:
    DiagnosticFile out_;
};
