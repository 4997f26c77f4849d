#include "qvpdf/qvpdfopt/QVPDFImageExtractor.h"

#include "platform/pdflib/Document.h"
#include "qvpdf/diagnostics/PDFXObjectExtractor.h"

QVPDFImageExtractor::QVPDFImageExtractor(const std::u16string& pdfPath, const std::u16string& outputFolder)
    : pdfPath_(pdfPath), outputFolder_(outputFolder) {}

QVPDFImageExtractor::~QVPDFImageExtractor() = default;

bool QVPDFImageExtractor::extractImages() {
    std::unique_ptr<pdflib::Document> document = open(pdfPath_);
    if (!document)
        return false;
    PDFXObjectExtractor extractor(outputFolder_);
    return extractor.walk(*document) == PDFImageParser::kDone;
}
