// Writes one XMP property into an open document (not saved here). A property new to the packet
// gets its namespace declared first through a PDF/A extension schema ("Trimora tag schema"), so
// that PDF/A files stay valid; an Info entry of the same name is emptied, because readers look
// at the Info entry first.
#pragma once

#include <string>
#include <string_view>

namespace pdflib {
class Document;
}

class QVPDFMetadataWriter {
public:
    explicit QVPDFMetadataWriter(pdflib::Document& document) : document_(document) {}
    virtual ~QVPDFMetadataWriter() = default;

    // False when an argument is empty, the packet has no place for the schema, or the library
    // fails.
    bool write(std::string_view ns, std::string_view key, std::string_view value);
    bool setInfo(std::string_view key, std::string_view value);
    // Adds the schemas container (when the packet has none) and the tag's schema entry.
    bool addExtensionSchema(std::u16string& packet) const;

    static std::u16string schemaEntryText();
    static std::u16string schemasDescriptionText();

private:
    pdflib::Document& document_;
};

// The document's XMP packet as UTF-16 text; empty when there is none or the library fails.
std::u16string xmpPacket(const pdflib::Document& document);
