// Inside the layer: an embedded TrueType, OpenType or bare CFF font program, read through
// HarfBuzz. It answers the glyph a viewer finds for a code or name, and writes a subset that
// keeps every glyph at its index, so the codes in content streams and CIDToGIDMaps stay valid.
// A bare CFF is read and subset inside a minimal OpenType font ("CFF " and "maxp") and taken
// out of it again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/pdflib/CFFProgram_p.h"

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace pdflib::detail {

class FontProgram {
public:
    enum class Form { OpenType, BareCFF };
    // Throws Error: kErrorUnsupported when the bytes are not a font HarfBuzz can read,
    // kErrorDamaged when CFF outlines cannot be read.
    explicit FontProgram(std::string bytes, Form form = Form::OpenType);
    ~FontProgram();
    FontProgram(const FontProgram&) = delete;
    FontProgram& operator=(const FontProgram&) = delete;

    unsigned glyphCount() const;
    // True when the outlines are TrueType (a "glyf" table), not CFF.
    bool hasTrueTypeOutlines() const;
    // The CFF outlines' charset and encoding; null for TrueType outlines.
    const CFFProgram* cff() const { return cff_.get(); }

    // The glyph the cmap subtable (platform, encoding) maps code to; none when the subtable is
    // absent, the code unmapped, or the table damaged.
    std::optional<std::uint32_t> cmapGlyph(std::uint16_t platform, std::uint16_t encoding,
                                           std::uint32_t code) const;
    // Every glyph any Unicode subtable maps the code point to.
    void addUnicodeGlyphs(std::uint32_t codePoint, std::set<std::uint32_t>& glyphs) const;
    // The glyph of a "post" table (or CFF) glyph name.
    std::optional<std::uint32_t> namedGlyph(std::string_view name) const;

    // The program with only these glyphs' outlines (and the glyphs they are made of), every glyph
    // at its old index, in the form it was given. keepCmap keeps the original cmap table, which
    // simple fonts are read through; otherwise the cmap keeps the code points of the kept glyphs.
    // Empty on failure, and when any of the glyphs would not be drawn as before.
    std::string subset(const std::set<std::uint32_t>& glyphs, bool keepCmap) const;

private:
    // Every glyph has the same outline in the subset as here, and one that viewers draw here.
    bool keepsOutlines(hb_face_t* subset, const std::set<std::uint32_t>& glyphs) const;

    Form form_;
    std::string bytes_;
    std::unique_ptr<CFFProgram> cff_;
    std::string cmap_;
    hb_blob_t* blob_ = nullptr;
    hb_face_t* face_ = nullptr;
    hb_font_t* font_ = nullptr;
};

} // namespace pdflib::detail
