// One page of a Document: its dictionary and the entries the page inherits from the page tree.
#pragma once

#include <memory>
#include <vector>

#include "platform/pdflib/Font.h"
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
    // The fonts the page's resources offer, each font object once, in the order met: the page's
    // /Font entries, then those of the forms and tiling patterns it names (to kMaxFormNesting
    // levels), then those of its annotations' normal appearances. Fonts that are named but never
    // drawn with are listed too.
    std::vector<Font> fonts() const;

private:
    Page(const Document& document, int index, Object dictionary)
        : document_(&document), index_(index), dictionary_(std::move(dictionary)) {}
    friend class Document;

    const Document* document_;
    int index_;
    Object dictionary_;
};

} // namespace pdflib
