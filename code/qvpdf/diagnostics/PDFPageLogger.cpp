/*
 * Stores the page index plus one, so index 0 is reported as page 1.
 */
#include "qvpdf/diagnostics/PDFPageLogger.h"

#include "platform/pdflib/Page.h"

bool PDFPageLogger::beginPage(const pdflib::Page& page) {
    pageNumber_ = page.index() + 1;
    return true;
}

bool PDFPageLogger::onImage(pdflib::Document&, pdflib::Element&) {
    return false;
}
