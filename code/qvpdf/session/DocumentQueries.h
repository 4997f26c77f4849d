// Questions about a document's metadata that the finder and the tagger share. Both answer false
// on any PDF library error.
#pragma once

#include <string_view>

namespace pdflib {
class Document;
}

// The Info entry holds a non-empty text.
bool hasInfoKey(const pdflib::Document& document, std::string_view key);
// The XMP property (in the namespace; the path may carry a prefix) holds a non-empty text.
bool hasXmpProperty(const pdflib::Document& document, std::string_view ns, std::string_view path);
