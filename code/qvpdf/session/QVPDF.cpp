/*
 * Wraps opening and saving so that library errors end as a null document or false. Each call first
 * clears what the previous one left behind, so the stored outcome belongs to the latest open or
 * save.
 */
#include "qvpdf/session/QVPDF.h"

#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"

std::unique_ptr<pdflib::Document> QVPDF::open(const std::u16string& path) {
    permissionDenied_ = false;
    std::unique_ptr<pdflib::Document> document;
    try {
        document = pdflib::Document::open(path);
    } catch (const pdflib::Error& e) {
        // The low 16 bits of the code are compared; the higher bits play no part in telling a
        // password error.
        permissionDenied_ = (e.code() & 0xFFFF) == pdflib::kErrorPassword;
        return nullptr;
    }
    try {
        // Copying is asked only when changing is allowed.
        if (!document->allowsModify() || !document->allowsCopy()) {
            permissionDenied_ = true;
            return nullptr;
        }
    } catch (const pdflib::Error&) {
        // A probe that fails leaves permissionDenied_ false, so the file counts as one that cannot
        // be opened.
        return nullptr;
    }
    return document;
}

bool QVPDF::save(pdflib::Document& document, const std::u16string& path, bool linearize,
                 bool removeASCIIFilters) {
    saveErrorCode_ = 0;
    saveErrorText_.clear();
    try {
        document.save(path, {.linearize = linearize, .removeASCIIFilters = removeASCIIFilters});
        return true;
    } catch (const pdflib::Error& e) {
        saveErrorCode_ = e.code();
        saveErrorText_ = e.text();
        return false;
    }
}
