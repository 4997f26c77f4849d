// Writes the image table: one CSV row per placement of an image XObject (inline images have no
// row), with the file (a name's bytes that are not UTF-8 shown as U+FFFD), page, size, filter, decode parameters, colour space, depth and flags.
// Fields that hold a comma, quote or line break are quoted, so a row never breaks.
#pragma once

#include <string>
#include <string_view>

#include "qvpdf/diagnostics/PDFPageLogger.h"

class DiagnosticFile;

class PDFImageLogger : public PDFPageLogger {
public:
    static constexpr std::string_view kHeader =
        "Filename,Page,Width,Height,Filter,DecodeParms,ColorSpace,BitsPerComponent,IsMask?,Interpolate?,"
        "DecodeArray?,MaskedByPos?,MaskedByColor?\n";

    // The file is the caller's and must outlive the walk.
    PDFImageLogger(DiagnosticFile& out, const std::u16string& pdfPath);

protected:
    bool onImage(pdflib::Document& document, pdflib::Element& image) override;

private:
    DiagnosticFile& out_;
    std::string fileName_; // the PDF path as the first field
};
