// Dumps the fonts of every page: "Page: <n>", then one line per font the page's resources offer:
// name, subtype, encoding ("Custom-encoding" when it has no name), "embedded", "subset" (a
// six-capital prefix and "+", which the name then loses) and the font file's entry with its
// lengths, two blanks between the fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qvpdf/diagnostics/DiagnosticFile.h"

namespace pdflib {
class Document;
class Font;
class Object;
} // namespace pdflib

class PDFFontsInfoLogger {
public:
    PDFFontsInfoLogger() = default;
    virtual ~PDFFontsInfoLogger() = default;

    // False on a PDF library error (nothing written) or when the output cannot be written.
    bool write(const pdflib::Document& document, const std::u16string& outputPath);

    // The page's font lines joined by line feeds; "" for a page without fonts. Library errors
    // pass on.
    std::string pageFonts(const pdflib::Document& document, int pageIndex);
    void fontLine(const pdflib::Font& font);
    // The font file's key ("FontFile", "FontFile2", "FontFile3") and its non-zero lengths; for a
    // composite font without a descriptor, its descendant's (followed once).
    static std::string fontFileInfo(const pdflib::Font& font, bool followDescendant = true);

private:
    DiagnosticFile out_;
    std::vector<std::string> lines_;
};

// The key's value when it is an integer object, else 0.
std::int64_t cosDictInteger(const pdflib::Object& dictionary, std::string_view key);
