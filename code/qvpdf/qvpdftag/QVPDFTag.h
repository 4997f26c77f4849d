// One reading or writing of the PDF optimisation tag: the tag text
// "D9.1.4-359600-123456" is the version (letter D, or S for the server edition, and
// major.minor.build), six hexadecimal digits packing the settings, and the file's size in bytes
// before the tag was written. It is kept in the XMP property trmaPDF:trmaTag of the tag namespace;
// a non-empty Info entry "trmaTag" is read first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qvpdf/qvpdftag/qvpdftag.h"
#include "qvpdf/session/QVPDF.h"

// The namespace of the tag property, the maker's own; the writer declares it in a PDF/A
// extension schema.
inline constexpr std::string_view kTagNamespace = "http://ns.alderwyn.com/trimora/pdftag/1.0/";
inline constexpr std::string_view kTagPrefix = "trmaPDF";
inline constexpr std::string_view kTagKey = "trmaTag";

class QVPDFTag : public QVPDF {
public:
    // Reads and parses the tag into the fields; false when there is none or it does not parse.
    bool readTag(const std::u16string& path);
    // Writes the tag made of the fields.
    bool writeTag(const std::u16string& path);

    bool parseVersion(std::string_view text);
    bool parseSettings(std::string_view text);
    bool readTagText(const std::u16string& path, std::string& text);
    bool storeTagText(const std::u16string& path, const std::string& text);

    // The tag text of the fields.
    std::string tagText() const;

    PDFSettingsInfo settings;
    PDFVersionInfo version;
    std::int64_t fileSize = 0;
};
