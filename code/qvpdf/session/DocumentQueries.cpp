/*
 * Each query fetches a metadata text and reduces it to whether it is non-empty, so a caller cannot
 * tell an empty entry from one that could not be read.
 */
#include "qvpdf/session/DocumentQueries.h"

#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"

bool hasInfoKey(const pdflib::Document& document, std::string_view key) {
    try {
        return !document.infoText(key).empty();
    } catch (const pdflib::Error&) {
        return false;
    }
}

bool hasXmpProperty(const pdflib::Document& document, std::string_view ns, std::string_view path) {
    if (ns.empty() || path.empty())
        return false;
    try {
        return !document.xmpProperty(ns, path).empty();
    } catch (const pdflib::Error&) {
        return false;
    }
}
