// The only file of the layer that includes HarfBuzz. cmap subtables are read here by hand
// (formats 0, 4, 6 and 12 of the OpenType "cmap" table), because a viewer
// reads a simple TrueType font's symbol and Macintosh subtables, which HarfBuzz does not expose.
#include "platform/pdflib/FontProgram_p.h"

#include <vector>

#include <hb-subset.h>
#include <hb.h>

#include "platform/pdflib/Error.h"

namespace pdflib::detail {

namespace {

// Big-endian, as font tables are: bytes 01 2C give 300. Reading past the end gives 0, which the
// lookups mostly turn into "no glyph", so a truncated table needs no check at each read.
std::uint32_t u16(std::string_view t, std::size_t at) {
    if (at + 2 > t.size())
        return 0;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(t[at]) << 8 | static_cast<unsigned char>(t[at + 1]));
}

std::uint32_t u32(std::string_view t, std::size_t at) {
    return u16(t, at) << 16 | u16(t, at + 2);
}

// Glyph 0 is .notdef, the glyph for missing characters, so a mapping to it counts as no mapping.
std::optional<std::uint32_t> nonZero(std::uint32_t gid) {
    return gid != 0 ? std::optional<std::uint32_t>(gid) : std::nullopt;
}

// Format 4 keeps four parallel arrays with one 16-bit entry per segment: end codes, start codes,
// deltas and range offsets.
std::optional<std::uint32_t> format4(std::string_view t, std::uint32_t code) {
    const std::size_t segments = u16(t, 6) / 2;
    // The header takes 14 bytes and a 2-byte pad follows the end codes. With 2 segments the arrays
    // begin at 14, 20, 24 and 28.
    const std::size_t ends = 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                      ranges = deltas + 2 * segments;
    if (code > 0xFFFF || ranges + 2 * segments > t.size())
        return std::nullopt;
    for (std::size_t i = 0; i < segments; ++i) {
        // Segments are sorted by end code, so the first one ending at or after the code is the
        // only candidate. If it starts after the code, the code lies in a gap and the search is
        // over.
        if (code > u16(t, ends + 2 * i))
            continue;
        const std::uint32_t start = u16(t, starts + 2 * i);
        if (code < start)
            return std::nullopt;
        const std::uint32_t delta = u16(t, deltas + 2 * i), range = u16(t, ranges + 2 * i);
        // The sum wraps at 16 bits, which is how a delta lowers a code: 0x41 with delta 0xFFE4
        // gives 0x10025, masked to glyph 0x25.
        if (range == 0)
            return nonZero((code + delta) & 0xFFFF);
        // A range offset counts from its own place in the array. With the array at 28, segment 0,
        // offset 4 and a code 3 past the start, the glyph is read at 28 + 4 + 6 = 38.
        const std::size_t at = ranges + 2 * i + range + 2 * (code - start);
        const std::uint32_t gid = u16(t, at);
        // A stored 0 means missing and must be tested before the delta is added, or it would turn
        // into a real glyph index.
        return gid == 0 ? std::nullopt : nonZero((gid + delta) & 0xFFFF);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> format12(std::string_view t, std::uint32_t code) {
    // 64 bits wide so that the size check below cannot wrap for a huge group count from a damaged
    // table.
    const std::uint64_t groups = u32(t, 12);
    if (16 + groups * 12 > t.size())
        return std::nullopt;
    for (std::size_t i = 0; i < groups; ++i) {
        const std::size_t at = 16 + 12 * i;
        // Each 12-byte group holds a first code, a last code and the first code's glyph; later
        // codes count up from it. In a group from 0x1F600 with glyph 100, code 0x1F602 gives 102.
        if (code >= u32(t, at) && code <= u32(t, at + 4))
            return nonZero(u32(t, at + 8) + (code - u32(t, at)));
    }
    return std::nullopt;
}

// Expects the view to begin at the subtable's format field, since the offsets of every format
// count from there. Formats not handled here answer none, as an unmapped code does.
std::optional<std::uint32_t> lookup(std::string_view t, std::uint32_t code) {
    switch (u16(t, 0)) {
    case 0:
        return code < 256 && 6 + code < t.size() ? nonZero(static_cast<unsigned char>(t[6 + code])) : std::nullopt;
    case 4:
        return format4(t, code);
    case 6: {
        const std::uint32_t first = u16(t, 6), count = u16(t, 8);
        // The subtraction is reached only when code >= first, so it cannot wrap. With first 32 and
        // count 95, code 65 is entry 33, read at 10 + 66 = 76.
        return code >= first && code - first < count ? nonZero(u16(t, 10 + 2 * (code - first))) : std::nullopt;
    }
    case 12:
        return format12(t, code);
    default:
        return std::nullopt;
    }
}

bool isUnicodeSubtable(std::uint32_t platform, std::uint32_t encoding) {
    return platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
}

// Takes over the caller's reference and releases it after copying, so it suits the fresh
// references that hb_face_reference_table and hb_face_reference_blob return. A blob still needed
// afterwards must not be passed.
std::string blobBytes(hb_blob_t* blob) {
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::string bytes(data ? data : "", data ? length : 0);
    hb_blob_destroy(blob);
    return bytes;
}

// The font file with one table replaced (or added).
std::string withTable(const std::string& font, hb_tag_t tag, hb_blob_t* table) {
    // The blob borrows the string's memory without copying, so font must stay unchanged until the
    // new file has been copied out below.
    hb_blob_t* blob = hb_blob_create(font.data(), static_cast<unsigned>(font.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_face_t* builder = hb_face_builder_create();
    hb_tag_t tags[64];
    unsigned start = 0, count = 0;
    // Tags come in batches of up to 64, and a batch that is not full is the last. For exactly 64
    // tables a second pass returns none and ends the loop.
    do {
        count = 64;
        hb_face_get_table_tags(face, start, &count, tags);
        for (unsigned i = 0; i < count; ++i) {
            if (tags[i] == tag)
                continue;
            hb_blob_t* t = hb_face_reference_table(face, tags[i]);
            hb_face_builder_add_table(builder, tags[i], t);
            // The builder holds its own reference to the table, so this one is given back.
            hb_blob_destroy(t);
        }
        start += count;
    } while (count == 64);
    hb_face_builder_add_table(builder, tag, table);
    std::string bytes = blobBytes(hb_face_reference_blob(builder));
    hb_face_destroy(builder);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return bytes;
}

constexpr hb_tag_t kCFFTag = HB_TAG('C', 'F', 'F', ' ');

// A bare CFF as the OpenType font HarfBuzz reads: its "CFF " table and a "maxp" of version 0.5
// (what CFF outlines need) with its glyph count.
std::string wrapCFF(const std::string& cff, unsigned glyphs) {
    // Version 0x00005000 and then the glyph count, high byte first: 300 glyphs become 01 2C. The
    // count has only 16 bits, which is why the constructor refuses larger programs before calling
    // this.
    const char maxp[6] = {0, 0, 0x50, 0, static_cast<char>(glyphs >> 8), static_cast<char>(glyphs & 0xFF)};
    hb_face_t* builder = hb_face_builder_create();
    hb_blob_t* table = hb_blob_create(cff.data(), static_cast<unsigned>(cff.size()), HB_MEMORY_MODE_READONLY,
                                      nullptr, nullptr);
    hb_face_builder_add_table(builder, kCFFTag, table);
    hb_blob_destroy(table);
    table = hb_blob_create(maxp, sizeof maxp, HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_builder_add_table(builder, HB_TAG('m', 'a', 'x', 'p'), table);
    hb_blob_destroy(table);
    // Both table blobs borrow memory, the second from a local array, so the font is written out to
    // a string of its own before returning.
    std::string bytes = blobBytes(hb_face_reference_blob(builder));
    hb_face_destroy(builder);
    return bytes;
}

std::string tableOf(hb_face_t* face, hb_tag_t tag) {
    return blobBytes(hb_face_reference_table(face, tag));
}

// The coordinates are stored as their raw float bytes, so comparing two outline strings tests for
// exact equality with no rounding.
void appendCommand(void* outline, char command, std::initializer_list<float> values) {
    std::string& out = *static_cast<std::string*>(outline);
    out += command;
    for (float v : values)
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A glyph's outline as HarfBuzz draws it, one token per point or command; empty for none.
std::string outline(hb_font_t* font, hb_codepoint_t glyph) {
    // Built at the first call, shared by later ones and never freed. Making it immutable keeps the
    // callbacks fixed; the string to fill arrives with each draw call instead.
    static hb_draw_funcs_t* const funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(
            f, [](hb_draw_funcs_t*, void* out, hb_draw_state_t*, float x, float y, void*) {
                appendCommand(out, 'M', {x, y});
            }, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(
            f, [](hb_draw_funcs_t*, void* out, hb_draw_state_t*, float x, float y, void*) {
                appendCommand(out, 'L', {x, y});
            }, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(
            f, [](hb_draw_funcs_t*, void* out, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
                appendCommand(out, 'Q', {cx, cy, x, y});
            }, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(
            f, [](hb_draw_funcs_t*, void* out, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
                  float y, void*) { appendCommand(out, 'C', {c1x, c1y, c2x, c2y, x, y}); },
            nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(
            f, [](hb_draw_funcs_t*, void* out, hb_draw_state_t*, void*) { appendCommand(out, 'Z', {}); },
            nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    std::string out;
    hb_font_get_glyph_shape(font, glyph, funcs, &out);
    return out;
}

// Whether a "glyf" glyph has contours as viewers read the table: they take any
// head.indexToLocFormat but 0 for long offsets, where HarfBuzz reads no outline at all.
class RawGlyphs {
public:
    explicit RawGlyphs(hb_face_t* face)
        : head_(tableOf(face, HB_TAG('h', 'e', 'a', 'd'))), loca_(tableOf(face, HB_TAG('l', 'o', 'c', 'a'))),
          glyf_(tableOf(face, HB_TAG('g', 'l', 'y', 'f'))) {}

    bool hasContours(std::uint32_t glyph) const {
        // Byte 50 of "head" is indexToLocFormat. Short "loca" entries hold half the real offset:
        // for glyph 5 the entry is at byte 10, and a value of 100 there means offset 200.
        const bool shortOffsets = u16(head_, 50) == 0;
        const std::uint64_t at = shortOffsets ? 2u * glyph : 4u * glyph;
        // A glyph needs its own entry and the following one, whose offset marks its end: two
        // entries of 2 or 4 bytes.
        if (at + (shortOffsets ? 4 : 8) > loca_.size())
            return false;
        const std::uint64_t start = shortOffsets ? 2u * u16(loca_, at) : u32(loca_, at);
        const std::uint64_t end = shortOffsets ? 2u * u16(loca_, at + 2) : u32(loca_, at + 4);
        // Equal offsets mean an empty glyph, such as a space. The first two bytes are the contour
        // count; composite glyphs store -1, which reads as 0xFFFF and so counts as having
        // contours.
        return end > start && start + 2 <= glyf_.size() && u16(glyf_, start) != 0;
    }

private:
    std::string head_, loca_, glyf_;
};

} // namespace

// Builds the HarfBuzz objects in order of dependence: bytes, blob, face, font. Each throw after
// the blob exists must first release what was made, because the destructor does not run for an
// object whose constructor throws.
FontProgram::FontProgram(std::string bytes, Form form) : form_(form) {
    if (form == Form::BareCFF) {
        cff_ = std::make_unique<CFFProgram>(bytes); // the wrapped font's "CFF " table is these bytes
        if (cff_->glyphCount() > 0xFFFF)
            throw Error(kErrorUnsupported, "CFF font program with too many glyphs");
        bytes = wrapCFF(bytes, cff_->glyphCount());
    }
    // Must precede the blob, which points into bytes_ without copying; changing bytes_ later would
    // pull the data from under the face.
    bytes_ = std::move(bytes);
    blob_ = hb_blob_create_or_fail(bytes_.data(), static_cast<unsigned>(bytes_.size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
    if (blob_)
        face_ = hb_face_create(blob_, 0);
    // HarfBuzz makes a face even from bytes that are no font, so a glyph count of zero is what
    // reveals them. The destroy calls accept null.
    if (!face_ || hb_face_get_glyph_count(face_) == 0) {
        hb_face_destroy(face_);
        hb_blob_destroy(blob_);
        throw Error(kErrorUnsupported, "not a TrueType or OpenType font program");
    }
    font_ = hb_font_create(face_);
    cmap_ = tableOf(face_, HB_TAG('c', 'm', 'a', 'p'));
    // Only an OpenType program without a "glyf" table gets here; a bare CFF was parsed above.
    // TrueType programs keep cff_ null, which is what cff() reports to callers.
    if (!cff_ && !hasTrueTypeOutlines()) {
        try {
            cff_ = std::make_unique<CFFProgram>(tableOf(face_, kCFFTag));
        } catch (...) {
            hb_font_destroy(font_);
            hb_face_destroy(face_);
            hb_blob_destroy(blob_);
            throw;
        }
    }
}

// Released in reverse order of creation. bytes_ is a member and outlives this body, so the blob's
// memory is valid until the blob is gone.
FontProgram::~FontProgram() {
    hb_font_destroy(font_);
    hb_face_destroy(face_);
    hb_blob_destroy(blob_);
}

unsigned FontProgram::glyphCount() const {
    return hb_face_get_glyph_count(face_);
}

bool FontProgram::hasTrueTypeOutlines() const {
    // HarfBuzz returns an empty blob for an absent table, so the length tells whether there is
    // one. The constructor relies on this too, which needs face_ to be set by then.
    hb_blob_t* glyf = hb_face_reference_table(face_, HB_TAG('g', 'l', 'y', 'f'));
    const bool present = hb_blob_get_length(glyf) > 0;
    hb_blob_destroy(glyf);
    return present;
}

std::optional<std::uint32_t> FontProgram::cmapGlyph(std::uint16_t platform, std::uint16_t encoding,
                                                    std::uint32_t code) const {
    const std::string_view t = cmap_;
    const std::uint32_t count = u16(t, 2);
    // The count comes from the file, so each record must also fit in the table: record 1 occupies
    // bytes 12 to 20 and needs a size of at least 20.
    for (std::uint32_t i = 0; i < count && 4 + 8 * (i + 1) <= t.size(); ++i) {
        const std::size_t record = 4 + 8 * i;
        if (u16(t, record) != platform || u16(t, record + 2) != encoding)
            continue;
        const std::uint32_t offset = u32(t, record + 4);
        if (offset >= t.size())
            return std::nullopt;
        // The first record with the wanted pair decides, even when it does not map the code. The
        // view runs to the end of the table; the subtable's own length field is not consulted.
        return lookup(t.substr(offset), code);
    }
    return std::nullopt;
}

void FontProgram::addUnicodeGlyphs(std::uint32_t codePoint, std::set<std::uint32_t>& glyphs) const {
    const std::string_view t = cmap_;
    const std::uint32_t count = u16(t, 2);
    for (std::uint32_t i = 0; i < count && 4 + 8 * (i + 1) <= t.size(); ++i) {
        const std::size_t record = 4 + 8 * i;
        const std::uint32_t offset = u32(t, record + 4);
        // Unlike in cmapGlyph, a bad offset skips just this record, and a hit does not end the
        // loop: subtables may disagree, and each one's glyph is wanted.
        if (!isUnicodeSubtable(u16(t, record), u16(t, record + 2)) || offset >= t.size())
            continue;
        if (const auto gid = lookup(t.substr(offset), codePoint))
            glyphs.insert(*gid);
    }
}

std::optional<std::uint32_t> FontProgram::namedGlyph(std::string_view name) const {
    hb_codepoint_t gid = 0;
    // The length is passed along because a string_view need not end in a zero byte. Glyph 0 is a
    // valid answer here, unlike in the cmap lookups.
    if (!hb_font_get_glyph_from_name(font_, name.data(), static_cast<int>(name.size()), &gid))
        return std::nullopt;
    return gid;
}

bool FontProgram::keepsOutlines(hb_face_t* subset, const std::set<std::uint32_t>& glyphs) const {
    hb_font_t* font = hb_font_create(subset);
    // Made only for TrueType outlines, as it reads "glyf" and "loca"; CFF outlines are judged by
    // the comparison alone.
    const std::optional<RawGlyphs> raw =
        hasTrueTypeOutlines() ? std::optional<RawGlyphs>(RawGlyphs(face_)) : std::nullopt;
    bool same = true;
    for (auto it = glyphs.begin(); same && it != glyphs.end(); ++it) {
        const std::string before = outline(font_, *it);
        // The same index is used on both sides because the subset retains glyph indices. Two empty
        // outlines prove nothing when the raw table has contours: HarfBuzz then could not read the
        // glyph, and the subset may have lost it.
        same = before == outline(font, *it) && !(before.empty() && raw && raw->hasContours(*it));
    }
    hb_font_destroy(font);
    return same;
}

// An empty string at any step tells the caller to keep the original program. Input, sets and faces
// are HarfBuzz objects without automatic cleanup, so every early return releases what exists by
// then.
std::string FontProgram::subset(const std::set<std::uint32_t>& glyphs, bool keepCmap) const {
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        return {};
    hb_set_t* kept = hb_subset_input_glyph_set(input);
    for (std::uint32_t gid : glyphs)
        hb_set_add(kept, gid);
    if (!keepCmap) {
        // The cmap maps only what is kept, so extraction and search still work.
        hb_set_t* all = hb_set_create();
        hb_face_collect_unicodes(face_, all);
        hb_set_t* unicodes = hb_subset_input_unicode_set(input);
        // HB_SET_VALUE_INVALID starts the walk before the first member; hb_set_next then moves u
        // forward until the set is exhausted.
        for (hb_codepoint_t u = HB_SET_VALUE_INVALID; hb_set_next(all, &u);) {
            hb_codepoint_t gid = 0;
            // Requesting a code point also makes HarfBuzz keep its glyph, so code points of
            // dropped glyphs must be left out or the subset would grow back.
            if (hb_font_get_nominal_glyph(font_, u, &gid) && hb_set_has(kept, gid))
                hb_set_add(unicodes, u);
        }
        hb_set_destroy(all);
    }
    // RETAIN_GIDS is what keeps content stream codes valid, and keepsOutlines relies on it.
    // GLYPH_NAMES keeps the names by which simple fonts may find glyphs, and NOTDEF_OUTLINE keeps
    // the shape of glyph 0.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_GLYPH_NAMES |
                                         HB_SUBSET_FLAGS_NOTDEF_OUTLINE | HB_SUBSET_FLAGS_NAME_LEGACY);
    hb_face_t* result = hb_subset_or_fail(face_, input);
    hb_subset_input_destroy(input);
    if (!result)
        return {};
    if (!keepsOutlines(result, glyphs)) {
        hb_face_destroy(result);
        return {};
    }
    // A bare CFF sheds its wrapper here: just the "CFF " table goes back, since that is the form
    // the PDF stream holds.
    std::string bytes = form_ == Form::BareCFF ? tableOf(result, kCFFTag) : blobBytes(hb_face_reference_blob(result));
    // No code points were requested in this case, so the subsetter's cmap cannot serve; the
    // original one is put back whole, and fits because glyph indices did not move. A bare CFF has
    // no cmap to restore.
    if (keepCmap && !bytes.empty() && form_ == Form::OpenType) {
        hb_blob_t* cmap = hb_face_reference_table(face_, HB_TAG('c', 'm', 'a', 'p'));
        bytes = withTable(bytes, HB_TAG('c', 'm', 'a', 'p'), cmap);
        hb_blob_destroy(cmap);
    }
    hb_face_destroy(result);
    return bytes;
}

} // namespace pdflib::detail
