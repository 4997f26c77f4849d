/*
 * Walks each PDF of two corpora with three passes over one open document and checks that the
 * images met match those the pdfimages tool lists. Each file runs in its own async task, which
 * returns an Outcome; the test then collects these in file order and makes its checks on its own
 * thread. Images are compared as sorted texts, so their order does not matter but repeats do. A
 * refused file or a library error with a text is an accepted end; any other end but a full walk
 * fails the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <initializer_list>
#include <map>
#include <sstream>

#include "TestSupport.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Content.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Page.h"
#include "qvpdf/log/PDFOptimizationLog.h"
#include "qvpdf/session/QVPDF.h"
#include "qvpdf/walk/PDFEstimator.h"
#include "qvpdf/walk/PDFImageFinder.h"

namespace {

namespace fs = std::filesystem;

// "page:width x height" of every image element the walk meets, in order.
class ImageLister : public PDFImageParser {
public:
    std::vector<std::string> images;

protected:
    bool beginPage(const pdflib::Page& page) override {
        // Page indexes start at 0 and pdfimages counts from 1, so index 0 is listed as page 1.
        page_ = page.index() + 1;
        return true;
    }
    bool onImage(pdflib::Document&, pdflib::Element& element) override {
        // These are the image's own pixel dimensions, not its size on the page, because pdfimages
        // lists pixels too.
        const pdflib::ImageAttributes a = element.image().attributes();
        images.push_back(std::to_string(page_) + ":" + std::to_string(a.width) + "x" +
                         std::to_string(a.height));
        return false;
    }

private:
    int page_ = 0;
};

// The same from pdfimages -list: the images and stencil masks drawn (soft masks and masks are
// not drawn by a Do of their own, so the walk does not meet them).
std::vector<std::string> pdfimagesList(const fs::path& file) {
    std::vector<std::string> images;
    std::istringstream lines(trmtest::run({"pdfimages", "-list", file.string()}).output);
    std::string line;
    // The list opens with a row of column titles and a row of dashes; shorter output just ends the
    // loop.
    for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {
    }
    while (std::getline(lines, line)) {
        std::istringstream row(line);
        std::string page, number, type, width, height;
        // A row starting "1 0 image 320 240" becomes "1:320x240", the form ImageLister writes.
        if (row >> page >> number >> type >> width >> height && (type == "image" || type == "stencil"))
            images.push_back(page + ":" + width + "x" + height);
    }
    return images;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The default initialisers let an early return such as {"refused"} fill only the leading fields.
struct Outcome {
    std::string kind; // "walked", "refused", "library error" or what went wrong
    std::string detail = {};
    std::vector<std::string> ours = {}, poppler = {};
    std::size_t candidates = 0;
};

// Images pdfimages lists that the page walk does not meet, and why.
const std::map<std::string, std::vector<std::string>> kNotOnThePage = {
    // The poster of a Screen annotation: drawn by the annotation's appearance, not the page.
    {"embedded_video_quicktime.pdf", {"1:320x240"}},
};

Outcome walk(const fs::path& file) {
    Outcome outcome;
    QVPDF session;
    // Declared after the session, so the document is destroyed before it.
    std::unique_ptr<pdflib::Document> document = session.open(os::fromNativePath(file.string()));
    if (!document)
        return {"refused"};
    PDFEstimator estimator;
    ImageLister lister;
    PDFOptimizationLog log(os::fromNativePath(file.string()), u"corpus");
    ProgressCallback progress;
    PDFImageFinder finder(150, true, &progress);
    finder.setLog(&log);
    for (PDFImageParser* pass : std::initializer_list<PDFImageParser*>{&estimator, &lister, &finder}) {
        const PDFImageParser::QVPDFResult result = pass->walk(*document);
        // A library error without a text falls through to the next check and becomes a "walk
        // result", which fails the test.
        if (result == PDFImageParser::kLibraryError && !pass->libraryErrorText().empty())
            return {"library error", pass->libraryErrorText()};
        if (result != PDFImageParser::kDone)
            return {"walk result " + std::to_string(result)};
    }
    // The finder must keep one candidate slot and one log record for each image, with a null slot
    // where it has no candidate.
    if (finder.candidates().size() != lister.images.size() || log.records().size() != lister.images.size())
        return {"candidates and records out of step with the images"};
    outcome.kind = "walked";
    outcome.ours = lister.images;
    outcome.poppler = pdfimagesList(file);
    outcome.candidates = static_cast<std::size_t>(std::count_if(
        finder.candidates().begin(), finder.candidates().end(), [](const auto& c) { return c != nullptr; }));
    return outcome;
}

TEST(PDFWalkCorpus, EveryPdfIsWalkedAndItsImagesAgreeWithPdfimages) {
    TRM_REQUIRE_CORPUS("pdf");
    std::vector<fs::path> files = trmtest::corpusFiles("pdf", {".pdf"});
    for (const fs::path& f : trmtest::corpusFiles("pdf-malformed", {".pdf"}))
        files.push_back(f);
    std::vector<std::future<Outcome>> outcomes;
    // The async policy starts the walks at once instead of deferring each to its get().
    for (const fs::path& f : files)
        outcomes.push_back(std::async(std::launch::async, walk, f));
    std::map<std::string, int> counts;
    std::size_t images = 0, candidates = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // An exception thrown inside walk() comes out here.
        const Outcome o = outcomes[i].get();
        const std::string name = files[i].filename().string();
        ++counts[o.kind];
        EXPECT_TRUE(o.kind == "walked" || o.kind == "refused" || o.kind == "library error")
            << name << ": " << o.kind;
        if (o.kind == "library error")
            std::cout << "  " << name << ": " << o.detail << "\n";
        images += o.ours.size();
        candidates += o.candidates;
        std::vector<std::string> ours = o.ours;
        // The known extras go into a copy, so the failure text below still shows only what the
        // walk met.
        if (const auto known = kNotOnThePage.find(name); known != kNotOnThePage.end())
            ours.insert(ours.end(), known->second.begin(), known->second.end());
        if (o.kind == "walked" && sorted(ours) != sorted(o.poppler)) {
            std::string ours, theirs;
            for (const auto& s : o.ours)
                ours += s + " ";
            for (const auto& s : o.poppler)
                theirs += s + " ";
            ADD_FAILURE() << name << "\n  walk:      " << ours << "\n  pdfimages: " << theirs;
        }
    }
    for (const auto& [kind, n] : counts)
        std::cout << kind << ": " << n << "\n";
    // These totals are printed for information; no check depends on them.
    std::cout << "image elements: " << images << ", candidates: " << candidates << "\n";
}

} // namespace
