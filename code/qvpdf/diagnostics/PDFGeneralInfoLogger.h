// Dumps a document's PDF version: the version with its extension level, then the plain version.
#pragma once

#include <string>

#include "qvpdf/diagnostics/DiagnosticFile.h"

namespace pdflib {
class Document;
}

class PDFGeneralInfoLogger {
public:
    PDFGeneralInfoLogger() = default;
    virtual ~PDFGeneralInfoLogger() = default;

    // False on a PDF library error (nothing written) or when the output cannot be written.
    bool write(const pdflib::Document& document, const std::u16string& outputPath);

private:
    DiagnosticFile out_;
};
