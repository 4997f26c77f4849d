// Writes the decoded samples of every image a PDF draws to "image<n>.tmp" in a folder (n from 1,
// one file per placement, no header), for inspecting what the optimiser reads. The PDF is opened
// afresh and never changed.
//
// Contract: one thread at a time. No exception of the PDF library leaves extractImages; it
// answers false when the PDF cannot be opened or a library error stopped the walk. A file that
// cannot be created throws FileCreateException, one that cannot be written IOException.
#pragma once

#include <string>

#include "qvpdf/qvpdfopt/QVPDFOptAPI.h"
#include "qvpdf/session/QVPDF.h"

class QVPDFOPT_API QVPDFImageExtractor : public QVPDF {
public:
    QVPDFImageExtractor(const std::u16string& pdfPath, const std::u16string& outputFolder);
    ~QVPDFImageExtractor() override;

    bool extractImages();

private:
    std::u16string pdfPath_;
    std::u16string outputFolder_;
};
