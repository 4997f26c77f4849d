/*
 * Collects all the texts first and opens the output only afterwards, so a library error on a late
 * page leaves no half-written dump behind. The entries are then appended in the order they were
 * found, catalog before pages.
 */
#include "qvpdf/diagnostics/PDFPieceLogger.h"

#include <utility>
#include <vector>

#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Page.h"
#include "qvpdf/log/CosText.h"

bool PDFPieceLogger::write(const pdflib::Document& document, const std::u16string& outputPath) {
    std::vector<std::pair<std::string, std::string>> entries;
    try {
        const pdflib::Object catalog = document.catalog();
        if (catalog.hasKey("PieceInfo"))
            entries.emplace_back("Root", cosObjectToText(catalog.get("PieceInfo")));
        const int pages = document.pageCount();
        for (int i = 0; i < pages; ++i) {
            const pdflib::Object page = document.page(i).dictionary();
            if (page.hasKey("PieceInfo"))
                entries.emplace_back("Page " + std::to_string(i + 1), cosObjectToText(page.get("PieceInfo")));
        }
    } catch (const pdflib::Error&) {
        return false;
    }
    if (entries.empty())
        return true;
    if (!out_.openForAppend(outputPath))
        return false;
    for (const auto& [place, text] : entries)
        out_.writeText(place + "\nPieceInfo " + text + "\n");
    // A write that failed in the loop makes close() return false, so the loop itself needs no
    // check.
    return out_.close();
}
