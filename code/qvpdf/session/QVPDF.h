// The base of every object of the PDF libraries that opens a PDF: opening with the permission
// probe, and saving with the libraries' options. The PDF layer needs no start-up, so a QVPDF is a
// scope for the documents it opens, nothing more. Documents close when their handle goes.
//
// Contract: no member lets a PDF library error out; failures are answered as "none" or false.
// One object and its documents are used on one thread.
#pragma once

#include <memory>
#include <string>

namespace pdflib {
class Document;
}

class QVPDF {
public:
    QVPDF() = default;
    virtual ~QVPDF() = default;
    QVPDF(const QVPDF&) = delete;
    QVPDF& operator=(const QVPDF&) = delete;

    // The document, repaired where the library can, or none. permissionDenied() then tells a file
    // that needs a password, or refuses changing or copying its content, from one that cannot be
    // opened at all.
    std::unique_ptr<pdflib::Document> open(const std::u16string& path);
    bool permissionDenied() const { return permissionDenied_; }

    // Saves the whole document (through a temporary sibling, so the open file may be the target).
    bool save(pdflib::Document& document, const std::u16string& path, bool linearize,
              bool removeASCIIFilters);
    // After a save that failed: the library's error (its code and text); code 0 after one that
    // did not.
    int saveErrorCode() const { return saveErrorCode_; }
    const std::string& saveErrorText() const { return saveErrorText_; }

private:
    bool permissionDenied_ = false;
    int saveErrorCode_ = 0;
    std::string saveErrorText_;
};
