/*
 * Each lookup catches its own library error, so a failure while reading the Info entry still lets
 * read() go on to the XMP property.
 */
#include "qvpdf/qvpdftag/QVPDFMetadataReader.h"

#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "qvpdf/qvpdftag/QVPDFTag.h"

std::string QVPDFMetadataReader::read() const {
    std::string text = infoValue(kTagKey);
    // A present but empty Info entry also falls through, as after the writer has emptied it.
    return text.empty() ? xmpProperty(kTagNamespace, kTagKey) : text;
}

std::string QVPDFMetadataReader::infoValue(std::string_view key) const {
    try {
        return document_.infoText(key);
    } catch (const pdflib::Error&) {
        return {};
    }
}

std::string QVPDFMetadataReader::xmpProperty(std::string_view ns, std::string_view path) const {
    try {
        return document_.xmpProperty(ns, path);
    } catch (const pdflib::Error&) {
        return {};
    }
}
