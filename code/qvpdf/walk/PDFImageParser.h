// The walk every PDF pass shares: pages in order, the content elements of each page in order,
// descending into forms, other XObjects and marked-content containers, with overridable steps
// at each page, nesting level, image and container. A subclass stops the walk by setting a
// result other than 0. A PDF library error inside a list skips the rest of that list; the page
// is still finished and the walk then answers kLibraryError with the error kept. With a progress
// handle the walk asks for a cancel at every page and every few thousand elements, so a pass
// over content without images stops too; a cancel stops it with kCancelled.
//
// Contract: built, walked once and destroyed on the thread that owns the document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pdflib/Object.h"
#include "qvpdf/walk/ProgressCallback.h"
#include "utils/ByteString.h"

namespace pdflib {
class Content;
class Document;
class Element;
class Error;
class Page;
} // namespace pdflib

class PDFOptimizationLog;

class PDFImageParser {
public:
    // What QVPDFOpt::optimize answers; the walk itself gives 0, 2 (a subclass's) or 7.
    enum QVPDFResult : int {
        kDone = 0,
        kNotReduced = 1, // reserved
        kCancelled = 2,
        kCannotOpen = 3,
        kSaveFailed = 4,
        kPortfolio = 5,
        kSigned = 6,
        kLibraryError = 7,
        kPasswordProtected = 8,
        kVersionTooNew = 9,
    };

    // One image XObject as the candidates share it; the re-encoder marks it processed.
    struct QVCosImageObj {
        pdflib::Object object;
        bool processed = false;
    };
    // The largest size in pixels at which the image (or identical data) is shown.
    struct QVImageDims {
        int width = 0;
        int height = 0;
    };
    struct ImageResizeData {
        std::shared_ptr<QVCosImageObj> image;
        std::shared_ptr<QVImageDims> dims;
        std::shared_ptr<qvutils::ByteString> digest; // MD5 of the samples
    };
    using Candidates = std::vector<std::shared_ptr<ImageResizeData>>;

    explicit PDFImageParser(ProgressCallback* progress = nullptr) : progress_(progress) {}
    virtual ~PDFImageParser() = default;

    QVPDFResult walk(pdflib::Document& document);

    void setLog(PDFOptimizationLog* log) { log_ = log; }
    // One entry per image element met, in walk order; empty for an image that is no candidate.
    const Candidates& candidates() const { return candidates_; }
    void setCandidates(Candidates candidates) { candidates_ = std::move(candidates); }
    QVPDFResult result() const { return result_; }
    // The last library error caught: its code's low 16 bits, and its text (at most 255 chars).
    int libraryErrorCode() const { return libraryErrorCode_; }
    const std::string& libraryErrorText() const { return libraryErrorText_; }

protected:
    // False skips the page's content.
    virtual bool beginPage(const pdflib::Page& page) { return true; }
    // Around each descent into a form, XObject or container.
    virtual void pushState(const pdflib::Element& element) {}
    virtual void popState() {}
    // True: the step changed the page's content, which is then written back.
    virtual bool onImage(pdflib::Document& document, pdflib::Element& image) = 0;
    virtual bool onContainer(pdflib::Document& document, pdflib::Element& container) { return false; }

    void setResult(QVPDFResult result) { result_ = result; }
    // Reports work done to the progress sink; true, with the result set to kCancelled, when the
    // user has cancelled.
    bool advance(std::uint64_t units);
    PDFOptimizationLog* log() const { return log_; }
    Candidates& mutableCandidates() { return candidates_; }
    int pdfMajor() const { return pdfMajor_; }
    int pdfMinor() const { return pdfMinor_; }

private:
    struct OpenList;

    // The page's list and every list nested in it, from a stack of open lists rather than by
    // recursion: marked content may nest as deep as a page has elements.
    void walkContent(pdflib::Document& document, const pdflib::Content& content);
    // One element of the innermost open list; a form, XObject or container opens its own list.
    void step(pdflib::Document& document, pdflib::Element& element, std::vector<OpenList>& open);
    // Pushes the state and opens what the element holds; a list that cannot be read is an error
    // of its own, after which the list holding the element goes on.
    void enter(const pdflib::Element& element, std::vector<OpenList>& open);
    // Closes the innermost list, popping the state its element pushed.
    void leave(std::vector<OpenList>& open);
    void keepError(const pdflib::Error& error);

    ProgressCallback* progress_;
    std::size_t stepsSincePoll_ = 0;
    QVPDFResult result_ = kDone;
    bool contentChanged_ = false;
    bool libraryErrorSeen_ = false;
    PDFOptimizationLog* log_ = nullptr;
    Candidates candidates_;
    int libraryErrorCode_ = 0;
    std::string libraryErrorText_;
    int pdfMajor_ = 0;
    int pdfMinor_ = 0;
};
