/*
 * Steps through a document's pages and hands the elements to the virtual hooks, keeping nested
 * content on an explicit stack of open lists. walk asks beginPage, then walkContent takes elements
 * one at a time through step, where enter pushes a list and leave pops it with the state pushed
 * for it. These steps share result_, contentChanged_ and the kept library error. Once result_ is
 * no longer kDone the open lists are closed without meeting further elements, and since walk does
 * not reset it, a stopped object meets no pages on a second call.
 */
#include "qvpdf/walk/PDFImageParser.h"

#include <algorithm>
#include <climits>

#include "engine/settings/IProgress.h"
#include "platform/pdflib/Content.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Page.h"
#include "platform/pdflib/PageContent.h"

namespace {

constexpr std::size_t kMaxErrorText = 255;
// Elements stepped between two asks for a cancel.
constexpr std::size_t kPollInterval = 4096;

} // namespace

bool PDFImageParser::advance(std::uint64_t units) {
    if (!progress_ || !progress_->progress)
        return false;
    // The sink takes an int, so a larger count is clamped: 3,000,000,000 units are reported as
    // 2,147,483,647.
    if (progress_->progress->advance(static_cast<int>(std::min<std::uint64_t>(units, INT_MAX)), false))
        result_ = kCancelled;
    return result_ == kCancelled;
}

void PDFImageParser::keepError(const pdflib::Error& error) {
    libraryErrorCode_ = error.code() & 0xFFFF;
    libraryErrorText_ = error.text().substr(0, kMaxErrorText);
    libraryErrorSeen_ = true;
}

PDFImageParser::QVPDFResult PDFImageParser::walk(pdflib::Document& document) {
    libraryErrorSeen_ = false;
    int pages = 0;
    try {
        const pdflib::Version version = document.version();
        pdfMajor_ = version.major;
        pdfMinor_ = version.minor;
        pages = document.pageCount();
    } catch (const pdflib::Error& error) {
        keepError(error);
        return kLibraryError;
    }
    for (int i = 0; i < pages && result_ == kDone && !advance(0); ++i) {
        try {
            const pdflib::Page page = document.page(i);
            std::unique_ptr<pdflib::PageContent> content = page.content();
            contentChanged_ = false;
            if (beginPage(page)) {
                walkContent(document, content->content());
                // A walk cut short by an error in a list or by a cancel still gets here, so
                // changes made before it are written back.
                if (contentChanged_)
                    content->writeBack();
            }
        } catch (const pdflib::Error& error) {
            keepError(error);
        }
        if (libraryErrorSeen_)
            return kLibraryError;
    }
    return result_;
}

struct PDFImageParser::OpenList {
    pdflib::Content content;
    std::size_t next = 0;
    bool nested = false; // entered through an element, whose state was pushed
};

void PDFImageParser::walkContent(pdflib::Document& document, const pdflib::Content& content) {
    std::vector<OpenList> open;
    open.push_back({content});
    while (!open.empty()) {
        OpenList& list = open.back();
        if (result_ != kDone || list.next == list.content.size()) {
            leave(open);
            continue;
        }
        // next moves on before the step, because opening a nested list can reallocate the stack
        // and leave the reference dangling.
        pdflib::Element element = list.content.at(list.next++);
        if (++stepsSincePoll_ == kPollInterval) {
            stepsSincePoll_ = 0;
            // Going round again lets the check above close the lists one by one, so that each
            // pushed state is popped.
            if (advance(0))
                continue;
        }
        try {
            step(document, element, open);
        } catch (const pdflib::Error& error) {
            // enter catches its own read failure, so the innermost list here is still the one that
            // held the failing element.
            keepError(error); // the rest of this list is skipped; the lists around it go on
            leave(open);
        }
    }
}

void PDFImageParser::step(pdflib::Document& document, pdflib::Element& element, std::vector<OpenList>& open) {
    switch (element.type()) {
    case pdflib::ElementType::Image:
        if (onImage(document, element))
            contentChanged_ = true;
        break;
    case pdflib::ElementType::Container:
        if (onContainer(document, element))
            contentChanged_ = true;
        enter(element, open);
        break;
    case pdflib::ElementType::Form:
    case pdflib::ElementType::XObject:
        enter(element, open);
        break;
    }
}

void PDFImageParser::enter(const pdflib::Element& element, std::vector<OpenList>& open) {
    pushState(element);
    try {
        open.push_back({element.content(), 0, true});
    } catch (const pdflib::Error& error) {
        // No list was opened, so leave will not run for this element; popping here keeps the
        // pushes and pops paired.
        popState();
        keepError(error); // the nested list could not be read
    }
}

void PDFImageParser::leave(std::vector<OpenList>& open) {
    const bool nested = open.back().nested;
    open.pop_back();
    if (nested)
        popState();
}
