// CFF font programs made from a TrueType font for tests of CFF font handling: its outlines with
// the quadratic curves made cubic, in its own units, every glyph at its index, named and advanced
// as the TrueType font has them. Debian ships no CFF font that the tests could rely on.
#pragma once

#include <cstdint>
#include <string>

namespace trmtest {

struct CffFont {
    // Name-keyed (FontFile3 /Type1C). Its built-in encoding maps the ASCII codes to their glyphs.
    std::string bare;
    // CID-keyed (FontFile3 /CIDFontType0C), glyph g with CID cidOf(g).
    std::string cidKeyed;
    // The name-keyed program in the TrueType font's other tables (FontFile3 /OpenType).
    std::string openType;

    static std::uint32_t cidOf(std::uint32_t glyph) { return glyph == 0 ? 0 : glyph + 100; }
};

// Empty programs when the bytes are not a TrueType font.
CffFont makeCffFont(const std::string& trueType);

} // namespace trmtest
