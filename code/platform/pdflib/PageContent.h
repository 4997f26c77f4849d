// The content of one page, read from its content streams (Page::content). Changes made through
// its elements (container operators) are written back with writeBack, into each stream that
// holds a changed operator: the page's own streams and the streams of forms drawn on it. Nothing
// else of a stream changes: its bytes are kept, apart from the changed operators.
#pragma once

#include <memory>

#include "platform/pdflib/Content.h"

namespace pdflib {

class PageContent {
public:
    ~PageContent();
    PageContent(const PageContent&) = delete;
    PageContent& operator=(const PageContent&) = delete;

    const Content& content() const { return content_; }
    bool changed() const;
    // Throws Error when a stream cannot be replaced. Elements read before a write-back are not to
    // be changed after it: lists asked for later read the new bytes.
    void writeBack();

    struct State;

private:
    PageContent(std::shared_ptr<State> state, Content content);
    friend struct ContentAccess;
    std::shared_ptr<State> state_;
    Content content_;
};

} // namespace pdflib
