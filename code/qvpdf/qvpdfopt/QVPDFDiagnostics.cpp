#include "qvpdf/qvpdfopt/QVPDFDiagnostics.h"

#include <string>

#include "engine/errors/Exception.h"
#include "qvpdf/qvpdfopt/QVPDFImageExtractor.h"
#include "qvpdf/qvpdfopt/QVPDFLogger.h"

namespace {

using Method = bool (QVPDFLogger::*)(const std::u16string&);

bool logWith(Method method, const char16_t* pdfPath, const char16_t* output) {
    if (!pdfPath || !output)
        return false;
    try {
        QVPDFLogger logger(pdfPath);
        return (logger.*method)(output);
    } catch (...) {
        return false; // memory, or anything else no method catches: nothing to report but failure
    }
}

} // namespace

bool QVPDFExtractImages(const char16_t* pdfPath, const char16_t* outputFolder) {
    if (!pdfPath || !outputFolder)
        return false;
    try {
        QVPDFImageExtractor extractor(pdfPath, outputFolder);
        return extractor.extractImages();
    } catch (const IOException&) {
        throw; // the caller learns which file could not be written
    } catch (...) {
        return false;
    }
}

bool QVPDFOptWriteImageInfoCSV(const char16_t* pdfPath, const char16_t* csvPath) {
    return logWith(&QVPDFLogger::writeCSV, pdfPath, csvPath);
}

bool QVPDFDumpImageInfo(const char16_t* pdfPath, const char16_t* outputPath) {
    return logWith(&QVPDFLogger::writeDump, pdfPath, outputPath);
}

bool QVPDFDumpPieceInfo(const char16_t* pdfPath, const char16_t* outputPath) {
    return logWith(&QVPDFLogger::writePieceInfo, pdfPath, outputPath);
}

bool QVPDFDumpFontsInfo(const char16_t* pdfPath, const char16_t* outputPath) {
    return logWith(&QVPDFLogger::writeFontsInfo, pdfPath, outputPath);
}

bool QVPDFDumpMarkedContentInfo(const char16_t* pdfPath, const char16_t* outputFolder) {
    return logWith(&QVPDFLogger::writeMarkedContentInfo, pdfPath, outputFolder);
}

bool QVPDFDumpGeneralInfo(const char16_t* pdfPath, const char16_t* outputPath) {
    return logWith(&QVPDFLogger::writeGeneralInfo, pdfPath, outputPath);
}
