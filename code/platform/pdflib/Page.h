// One page of a Document: its dictionary and the entries the page inherits from the page tree.
#pragma once

#include "platform/pdflib/Object.h"

namespace pdflib {

class Page {
public:
    int index() const { return index_; } // 0 for the first page
    Object dictionary() const { return dictionary_; }
    // The page's resources, inherited from the page tree when the page has none; null when none.
    Object resources() const;
    // The page's /UserUnit; 1.0 when absent or not a positive number.
    double userUnit() const;

private:
    Page(int index, Object dictionary) : index_(index), dictionary_(std::move(dictionary)) {}
    friend class Document;

    int index_;
    Object dictionary_;
};

} // namespace pdflib
