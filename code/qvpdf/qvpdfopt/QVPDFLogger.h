// The diagnostic dumps of one PDF, for inspecting what a file holds: the image table (CSV), the
// image XObjects' dictionaries, the metadata of placed content, the private application data
// (PieceInfo), the fonts of every page and the PDF version. Each method opens the PDF afresh,
// never changes or saves it, and appends to its output (the image table gets its header only
// when the file is empty). Text outputs store line ends as CR LF.
//
// Contract: one thread at a time. No exception of the PDF library leaves a method; every
// method answers false when the PDF cannot be opened, when a library error stopped it, or when
// an output could not be written. writeDump, writePieceInfo, writeFontsInfo and
// writeGeneralInfo then also append "Failed to open file" to "failure.txt" in the output's
// folder when the PDF could not be opened.
#pragma once

#include <string>

#include "qvpdf/qvpdfopt/QVPDFOptAPI.h"
#include "qvpdf/session/QVPDF.h"

class QVPDFOPT_API QVPDFLogger : public QVPDF {
public:
    explicit QVPDFLogger(const std::u16string& pdfPath);
    ~QVPDFLogger() override;

    // One row per placement of an image XObject.
    bool writeCSV(const std::u16string& csvPath);
    // "Page n" and "XObject <dictionary>" per placement of an image XObject.
    bool writeDump(const std::u16string& outputPath);
    bool writePieceInfo(const std::u16string& outputPath);
    bool writeFontsInfo(const std::u16string& outputPath);
    // One "marked_content_pg<page>_mc<n>.tmp" per placed-content container, in the folder.
    bool writeMarkedContentInfo(const std::u16string& outputFolder);
    bool writeGeneralInfo(const std::u16string& outputPath);

private:
    std::u16string pdfPath_;
};
