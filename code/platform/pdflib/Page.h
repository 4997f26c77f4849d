// One page of a Document: its dictionary and the entries the page inherits from the page tree.
#pragma once

#include <memory>

#include "platform/pdflib/Object.h"

namespace pdflib {

class Document;
class PageContent;

class Page {
public:
    int index() const { return index_; } // 0 for the first page
    Object dictionary() const { return dictionary_; }
    // The page's resources, inherited from the page tree when the page has none; null when none.
    Object resources() const;
    // The page's /UserUnit; 1.0 when absent or not a positive number.
    double userUnit() const;
    // The page's content streams read into the content model.
    std::unique_ptr<PageContent> content() const;

private:
    Page(const Document& document, int index, Object dictionary)
        : document_(&document), index_(index), dictionary_(std::move(dictionary)) {}
    friend class Document;

    const Document* document_;
    int index_;
    Object dictionary_;
};

} // namespace pdflib
