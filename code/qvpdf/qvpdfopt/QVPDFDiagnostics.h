// The diagnostic exports of the PDF optimiser library: each builds a QVPDFLogger or
// QVPDFImageExtractor, calls one method and answers its result, so every call opens and closes
// the PDF on its own. Paths are null-terminated UTF-16; a null path answers false. No exception
// leaves them, except FileCreateException and IOException from QVPDFExtractImages.
#pragma once

#include "qvpdf/qvpdfopt/QVPDFOptAPI.h"

QVPDFOPT_API bool QVPDFExtractImages(const char16_t* pdfPath, const char16_t* outputFolder);
QVPDFOPT_API bool QVPDFOptWriteImageInfoCSV(const char16_t* pdfPath, const char16_t* csvPath);
QVPDFOPT_API bool QVPDFDumpImageInfo(const char16_t* pdfPath, const char16_t* outputPath);
QVPDFOPT_API bool QVPDFDumpPieceInfo(const char16_t* pdfPath, const char16_t* outputPath);
QVPDFOPT_API bool QVPDFDumpFontsInfo(const char16_t* pdfPath, const char16_t* outputPath);
QVPDFOPT_API bool QVPDFDumpMarkedContentInfo(const char16_t* pdfPath, const char16_t* outputFolder);
QVPDFOPT_API bool QVPDFDumpGeneralInfo(const char16_t* pdfPath, const char16_t* outputPath);
