/*
 * Narrows a page's containers down to those its matcher accepts and gives each its own output
 * file. The container step relies on beginPage() having reset the counter, because both the page
 * number and the count go into the file name.
 */
#include "qvpdf/diagnostics/PDFMCLogger.h"

#include "qvpdf/diagnostics/DiagnosticFile.h"
#include "qvpdf/walk/PlacedContentMatcher.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"

bool PDFMCLogger::beginPage(const pdflib::Page& page) {
    containerCounter_ = 0;
    return PDFPageLogger::beginPage(page);
}

bool PDFMCLogger::onContainer(pdflib::Document&, pdflib::Element& container) {
    const PlacedContentMatcher matcher(container);
    if (!matcher.matches())
        return false;
    const std::optional<PlacedContentMetadata> metadata = placedContentMetadata(matcher);
    ++containerCounter_;
    const std::string name = "marked_content_pg" + std::to_string(pageNumber()) + "_mc" +
                             std::to_string(containerCounter_) + ".tmp";
    DiagnosticFile out;
    if (!out.openForAppend(qvutils::join(outputFolder_, qvutils::fromUTF8(name)))) {
        allWritten_ = false;
        return false;
    }
    if (metadata) { // the dictionary's line is text; the packet's bytes stay as the PDF stores them
        out.writeText(metadata->dictionary + "\n");
        out.writeBytes(metadata->bytes);
    }
    // close() stands first so that it runs even after an earlier failure; with the operands
    // swapped, a false flag would skip it.
    allWritten_ = out.close() && allWritten_;
    return false;
}
