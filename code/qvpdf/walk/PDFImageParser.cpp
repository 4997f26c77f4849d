#include "qvpdf/walk/PDFImageParser.h"

#include "platform/pdflib/Content.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Page.h"
#include "platform/pdflib/PageContent.h"
#include "utils/ScopeGuard.h"

namespace {

constexpr std::size_t kMaxErrorText = 255;

} // namespace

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
    for (int i = 0; i < pages && result_ == kDone; ++i) {
        try {
            const pdflib::Page page = document.page(i);
            std::unique_ptr<pdflib::PageContent> content = page.content();
            contentChanged_ = false;
            if (beginPage(page)) {
                walkContent(document, content->content());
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

void PDFImageParser::walkContent(pdflib::Document& document, const pdflib::Content& content) {
    try {
        for (std::size_t i = 0; i < content.size() && result_ == kDone; ++i) {
            pdflib::Element element = content.at(i);
            switch (element.type()) {
            case pdflib::ElementType::Image:
                if (onImage(document, element))
                    contentChanged_ = true;
                break;
            case pdflib::ElementType::Form:
                walkNested(document, element);
                break;
            case pdflib::ElementType::XObject:
                walkXObject(document, element);
                break;
            case pdflib::ElementType::Container:
                if (onContainer(document, element))
                    contentChanged_ = true;
                walkNested(document, element);
                break;
            }
        }
    } catch (const pdflib::Error& error) {
        keepError(error); // the rest of this list is skipped; the lists around it go on
    }
}

void PDFImageParser::walkXObject(pdflib::Document& document, const pdflib::Element& element) {
    walkNested(document, element);
}

void PDFImageParser::walkNested(pdflib::Document& document, const pdflib::Element& element) {
    pushState(element);
    qvutils::ScopeGuard pop([this] { popState(); });
    try {
        walkContent(document, element.content());
    } catch (const pdflib::Error& error) {
        keepError(error); // the nested list could not be read
    }
}
