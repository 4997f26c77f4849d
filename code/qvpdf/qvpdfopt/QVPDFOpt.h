// The PDF optimiser of one file: refuses PDFs it must not change (too new, portfolio, signed,
// password protected), removes private application data when asked, walks the page content three
// times (estimate, find the images and their displayed sizes, re-encode them), saves the result
// and can append a row per image to the optimisation log.
//
// Contract: constructed, optimised once and destroyed on one thread. No PDF library error leaves
// a member; the engine's own errors while re-encoding (JPEG write error, out of memory,
// FatalImageException, stream exceptions) pass on to the caller, and the document is closed on
// every path. The progress handle is the caller's and must outlive the object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qvpdf/qvpdfopt/QVPDFOptAPI.h"
#include "qvpdf/session/QVPDF.h"
#include "qvpdf/walk/PDFImageParser.h"
#include "qvpdf/walk/ProgressCallback.h"

class QVPDFOPT_API QVPDFOpt : public QVPDF {
public:
    // temp: a file of the caller's that the font-subsetting save may write.
    QVPDFOpt(const std::u16string& input, const std::u16string& output, const std::u16string& temp,
             ProgressCallback& progress, bool skipVersionCheck);
    ~QVPDFOpt() override;

    // jpegQuality 1 (smallest) to 9 (best); targetPpi the resolution pictures are fitted to;
    // removeASCIIFilters also lets the finder accept ASCII85 chains; deletePieceInfo removes
    // "PieceInfo" and placed content's private data; logName, when not empty, turns the log on.
    PDFImageParser::QVPDFResult optimize(int jpegQuality, long targetPpi, bool allowJPEGConversion,
                                         bool removeASCIIFilters, bool allowResizing, bool deletePieceInfo,
                                         bool subsetFonts, const std::u16string& logName);

    // After result 7, and after result 4 when the library refused the save: the library's error
    // code and, when it is not 0, its text (the buffer holds at least 256 chars). Otherwise code
    // is 0 and text is left alone.
    void exception(int& code, char* text) const;
    // Opens the input on its own: the catalog or a page has "PieceInfo". False on any failure.
    bool hasPieceInfo();
    bool hasHiddenContent() const { return hiddenFound_; }
    bool hiddenContentRemoved() const { return hiddenRemoved_; }

private:
    static bool hasPieceInfo(const pdflib::Document& document);
    bool isSigned(pdflib::Document& document) const;
    void removePieceInfo(pdflib::Document& document) const;
    bool saveResult(std::unique_ptr<pdflib::Document> document, const std::u16string& output, bool linearize,
                    bool removeASCIIFilters, bool subsetFonts);
    bool versionTooNew(const pdflib::Document& document) const;
    // The walk's result; a library error's code and text are kept for exception().
    PDFImageParser::QVPDFResult walked(PDFImageParser& walker, pdflib::Document& document);
    void keepError(int code, const std::string& text);
    PDFImageParser::QVPDFResult run(std::unique_ptr<pdflib::Document> document, int jpegQuality, long targetPpi,
                                    bool allowJPEGConversion, bool removeASCIIFilters, bool allowResizing,
                                    bool deletePieceInfo, bool subsetFonts, const std::u16string& logName);

    int errorCode_ = 0;
    char errorText_[256] = {};
    ProgressCallback& progress_;
    std::u16string inputPath_;
    std::u16string outputPath_;
    std::u16string tempPath_;
    bool skipVersionCheck_;
    bool hiddenFound_ = false;
    bool hiddenRemoved_ = false;
};

// The size of the file in bytes; 0 when it cannot be found.
std::uint64_t fileSize(const std::u16string& path);
