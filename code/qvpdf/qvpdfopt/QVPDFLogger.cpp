#include "qvpdf/qvpdfopt/QVPDFLogger.h"

#include "platform/pdflib/Document.h"
#include "qvpdf/diagnostics/DiagnosticFile.h"
#include "qvpdf/diagnostics/PDFFontsInfoLogger.h"
#include "qvpdf/diagnostics/PDFGeneralInfoLogger.h"
#include "qvpdf/diagnostics/PDFImageLogger.h"
#include "qvpdf/diagnostics/PDFMCLogger.h"
#include "qvpdf/diagnostics/PDFPieceLogger.h"
#include "qvpdf/diagnostics/PDFXObjectLogger.h"

namespace {

// Opens the PDF and has the dump logger write it; the failure note when the PDF does not open.
template <class Logger>
bool dumpDocument(QVPDF& session, const std::u16string& pdfPath, const std::u16string& outputPath) {
    const std::unique_ptr<pdflib::Document> document = session.open(pdfPath);
    if (!document) {
        writeFailureNote(outputPath);
        return false;
    }
    Logger logger;
    return logger.write(*document, outputPath);
}

} // namespace

QVPDFLogger::QVPDFLogger(const std::u16string& pdfPath) : pdfPath_(pdfPath) {}

QVPDFLogger::~QVPDFLogger() = default;

bool QVPDFLogger::writeCSV(const std::u16string& csvPath) {
    const std::unique_ptr<pdflib::Document> document = open(pdfPath_);
    if (!document)
        return false;
    DiagnosticFile out;
    if (!out.openForAppend(csvPath))
        return false;
    if (out.sizeWhenOpened() == 0)
        out.writeText(PDFImageLogger::kHeader);
    PDFImageLogger logger(out, pdfPath_);
    const bool walked = logger.walk(*document) == PDFImageParser::kDone;
    return out.close() && walked;
}

bool QVPDFLogger::writeDump(const std::u16string& outputPath) {
    const std::unique_ptr<pdflib::Document> document = open(pdfPath_);
    if (!document) {
        writeFailureNote(outputPath);
        return false;
    }
    DiagnosticFile out;
    if (!out.openForAppend(outputPath))
        return false;
    PDFXObjectLogger logger(out);
    const bool walked = logger.walk(*document) == PDFImageParser::kDone;
    return out.close() && walked;
}

bool QVPDFLogger::writePieceInfo(const std::u16string& outputPath) {
    return dumpDocument<PDFPieceLogger>(*this, pdfPath_, outputPath);
}

bool QVPDFLogger::writeFontsInfo(const std::u16string& outputPath) {
    return dumpDocument<PDFFontsInfoLogger>(*this, pdfPath_, outputPath);
}

bool QVPDFLogger::writeGeneralInfo(const std::u16string& outputPath) {
    return dumpDocument<PDFGeneralInfoLogger>(*this, pdfPath_, outputPath);
}

bool QVPDFLogger::writeMarkedContentInfo(const std::u16string& outputFolder) {
    const std::unique_ptr<pdflib::Document> document = open(pdfPath_);
    if (!document)
        return false;
    PDFMCLogger logger(outputFolder);
    return logger.walk(*document) == PDFImageParser::kDone && logger.allWritten();
}
