// A font that page content can use: a font dictionary, with the facts a font listing shows. Built
// on the Cos objects only; a query on a damaged entry answers the empty value, reading an object
// that cannot be read throws Error.
#pragma once

#include <optional>
#include <string>

#include "platform/pdflib/Object.h"

namespace pdflib {

class Font {
public:
    explicit Font(Object dictionary) : dictionary_(std::move(dictionary)) {}

    Object dictionary() const { return dictionary_; }
    // /BaseFont, or a Type 3 font's /Name; "" when there is neither.
    std::string name() const;
    // The /Subtype name as written: "Type1", "MMType1", "TrueType", "Type3", "Type0",
    // "CIDFontType0", "CIDFontType2"; "" when there is none.
    std::string subtype() const;
    // /Encoding when it is a name ("WinAnsiEncoding", "Identity-H"); "" for an encoding
    // dictionary, an embedded CMap, or none (the font's own encoding).
    std::string encodingName() const;
    // /FontDescriptor when it is a dictionary; null otherwise.
    Object descriptor() const;
    // A composite (Type0) font's descendant: the first entry of /DescendantFonts. None for other
    // fonts, when the entry is no dictionary, or when it is the font itself.
    std::optional<Font> descendant() const;
    // The font program is in the file: a Type 3 font, or a /FontFile, /FontFile2 or /FontFile3
    // stream in the descriptor, for a composite font in its descendant's descriptor.
    bool isEmbedded() const;

private:
    Object dictionary_;
};

} // namespace pdflib
