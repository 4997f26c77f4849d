// Reads the tag's text from an open document: the Info entry when it holds a text, else the XMP
// property. Library errors read as empty texts.
#pragma once

#include <string>
#include <string_view>

namespace pdflib {
class Document;
}

class QVPDFMetadataReader {
public:
    explicit QVPDFMetadataReader(const pdflib::Document& document) : document_(document) {}
    virtual ~QVPDFMetadataReader() = default;

    std::string read() const;
    std::string infoValue(std::string_view key) const;
    std::string xmpProperty(std::string_view ns, std::string_view path) const;

private:
    const pdflib::Document& document_;
};
