// Inside the layer: what a CFF font program says about its glyphs (Adobe Technical Note 5176):
// how many there are, the CID of each in a CID-keyed font, and the built-in encoding of a
// name-keyed one. The bytes are a bare CFF (FontFile3 /Type1C or /CIDFontType0C) or an OpenType
// font's "CFF " table. Every offset and count is checked; what does not hold throws Error.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pdflib::detail {

class CFFProgram {
public:
    // Throws Error (kErrorDamaged) when the program's tables cannot be read.
    explicit CFFProgram(std::string_view cff);

    unsigned glyphCount() const { return glyphCount_; }
    bool isCIDKeyed() const { return cidKeyed_; }
    // The glyph of a CID in a CID-keyed font; none when no glyph has it.
    std::optional<std::uint32_t> glyphForCID(std::uint32_t cid) const;

    enum class Encoding { Standard, Expert, Custom };
    // The built-in encoding of a name-keyed font (a CID-keyed font has none: Standard).
    Encoding encoding() const { return encoding_; }
    // A custom encoding's glyph for a code; none when the code is not encoded.
    std::optional<std::uint32_t> customGlyph(unsigned code) const;

private:
    unsigned glyphCount_ = 0;
    bool cidKeyed_ = false;
    std::vector<std::uint32_t> glyphSIDs_; // by glyph: its SID, or its CID in a CID-keyed font
    std::vector<std::uint32_t> cidGlyphs_; // by CID of a CID-keyed font: its glyph + 1, 0 for none
    Encoding encoding_ = Encoding::Standard;
    std::vector<std::uint32_t> codeGlyphs_; // by code, 0 when not encoded
};

// The glyph names of StandardEncoding's codes 32 to 126 (CFF standard strings 1 to 95); empty
// for other codes.
std::string_view standardEncodingName(unsigned code);

} // namespace pdflib::detail
