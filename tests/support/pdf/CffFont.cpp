/*
 * Draws the glyphs of a TrueType font through HarfBuzz and writes them out again as CFF programs.
 * makeCffFont opens the font, has cff build the name-keyed and then the CID-keyed program, and
 * passes the first to openType, which puts it among the font's other tables. Below cff, the draw
 * callbacks turn outlines into charstrings, the small writers encode numbers and operators, and
 * topDict records where each part lies. Offsets have a fixed width, so a DICT can be measured with
 * zeros and written again with the real positions.
 */
#include "CffFont.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <hb.h>

namespace trmtest {

namespace {

using Bytes = std::string;

// Appends the low bytes of value, highest first; bits above them are dropped. put(out, 391, 2)
// appends 0x01 0x87.
void put(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A DICT integer in the five-byte form, so that offsets can be filled in without moving anything.
void dictOffset(Bytes& out, std::uint32_t value) {
    out.push_back(29);
    put(out, value, 4);
}

// Values from -107 to 107 take one byte, so 0 becomes 139; the rest take five. The length depends
// on the value, which is why positions go through dictOffset instead.
void dictInteger(Bytes& out, int value) {
    if (value >= -107 && value <= 107)
        out.push_back(static_cast<char>(value + 139));
    else
        dictOffset(out, static_cast<std::uint32_t>(value));
}

// A DICT real from its decimal text.
void dictReal(Bytes& out, double value) {
    char text[32];
    // A real is packed as one nibble per character: 0.001 gives 0, A, 0, 0, 1 and the end mark F,
    // stored as 0x0A 0x00 0x1F.
    std::snprintf(text, sizeof text, "%.10g", value);
    std::vector<int> nibbles;
    for (const char* c = text; *c; ++c) {
        if (*c >= '0' && *c <= '9')
            nibbles.push_back(*c - '0');
        else if (*c == '.')
            nibbles.push_back(0xA);
        else if (*c == 'e' && c[1] == '-')
            nibbles.push_back(0xC), ++c;
        else if (*c == 'e')
            nibbles.push_back(0xB);
        else if (*c == '-')
            nibbles.push_back(0xE);
    }
    nibbles.push_back(0xF);
    // Nibbles are stored in pairs, and a second end mark fills the last byte when their number is
    // odd.
    if (nibbles.size() % 2)
        nibbles.push_back(0xF);
    out.push_back(30);
    for (std::size_t i = 0; i < nibbles.size(); i += 2)
        out.push_back(static_cast<char>(nibbles[i] << 4 | nibbles[i + 1]));
}

// Two-byte operators are passed as 1200 plus their second byte: 1207 is written as 12 7, while 17
// stays a single byte.
void op(Bytes& out, int code) {
    if (code >= 1200) {
        out.push_back(12);
        out.push_back(static_cast<char>(code - 1200));
    } else {
        out.push_back(static_cast<char>(code));
    }
}

// Builds a CFF INDEX: the count, the offset size, one offset more than there are items, then the
// data. Offsets count from 1, so items of 3 and 5 bytes get 1, 4 and 9, and the whole takes 23
// bytes. An empty INDEX is its two count bytes alone.
Bytes index(const std::vector<Bytes>& items) {
    Bytes out;
    put(out, static_cast<std::uint32_t>(items.size()), 2);
    if (items.empty())
        return out;
    out.push_back(4);
    std::uint32_t offset = 1;
    put(out, offset, 4);
    for (const Bytes& item : items)
        put(out, offset += static_cast<std::uint32_t>(item.size()), 4);
    for (const Bytes& item : items)
        out += item;
    return out;
}

// A Type 2 charstring number.
void charNumber(Bytes& out, int v) {
    if (v >= -107 && v <= 107) {
        out.push_back(static_cast<char>(v + 139));
    } else if (v >= 108 && v <= 1131) {
        // The two-byte forms hold the distance beyond 108 in 256 steps per lead byte: 1000 leaves
        // 892, written as 250 and 124, and -1000 is written as 254 and 124.
        out.push_back(static_cast<char>((v - 108) / 256 + 247));
        out.push_back(static_cast<char>((v - 108) % 256));
    } else if (v >= -1131 && v <= -108) {
        out.push_back(static_cast<char>((-v - 108) / 256 + 251));
        out.push_back(static_cast<char>((-v - 108) % 256));
    } else {
        out.push_back(28);
        // This form keeps 16 bits, so a step between two points has to fit in a signed 16-bit
        // number.
        put(out, static_cast<std::uint16_t>(v), 2);
    }
}

// Draws a glyph into a charstring: moves, lines and cubic curves between rounded points.
struct Outline {
    Bytes ops;
    int x = 0, y = 0;         // the rounded current point
    float fx = 0, fy = 0;     // the exact one, for the quadratic control points
    bool widthPending = true; // the advance goes in front of the first operator
    int width = 0;

    // Writes the step from the last rounded point to the new rounded one, so rounding errors do
    // not add up along a contour. From 0, the points 10.4 and 20.8 give steps of 10 and 11, which
    // end at 21, the rounded 20.8.
    void to(float tx, float ty) {
        const int nx = static_cast<int>(std::lround(tx)), ny = static_cast<int>(std::lround(ty));
        charNumber(ops, nx - x);
        charNumber(ops, ny - y);
        x = nx, y = ny, fx = tx, fy = ty;
    }
    // Puts the advance on the operand stack once per glyph. It must come before the operands of
    // the first operator, where a Type 2 reader looks for the additional number.
    void width_() {
        if (widthPending)
            charNumber(ops, width);
        widthPending = false;
    }
};

// Starts a contour with rmoveto. A move or the final endchar closes the contour before it, so no
// close callback is needed.
void moveTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    auto* o = static_cast<Outline*>(data);
    o->width_();
    o->to(x, y);
    op(o->ops, 21);
}
void lineTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    auto* o = static_cast<Outline*>(data);
    o->to(x, y);
    op(o->ops, 5);
}
// rrcurveto takes three steps, each relative to the point before it, which is what three calls of
// to in this order write.
void cubicTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
             float y, void*) {
    auto* o = static_cast<Outline*>(data);
    o->to(c1x, c1y);
    o->to(c2x, c2y);
    o->to(x, y);
    op(o->ops, 8);
}
// Raises a quadratic curve to the same cubic one: each control point lies two thirds of the way
// from an end point to the quadratic's control point. From (0,0) over (30,60) to (60,0) the
// control points are (20,40) and (40,40). The start is the unrounded point, so the curve is not
// bent by earlier rounding.
void quadraticTo(hb_draw_funcs_t* f, void* data, hb_draw_state_t* st, float qx, float qy, float x, float y,
                 void* u) {
    auto* o = static_cast<Outline*>(data);
    const float x0 = o->fx, y0 = o->fy;
    cubicTo(f, data, st, x0 + 2 * (qx - x0) / 3, y0 + 2 * (qy - y0) / 3, x + 2 * (qx - x) / 3, y + 2 * (qy - y) / 3, x,
            y, u);
}

// The open font. makeCffFont creates and destroys the handles; the functions that take a Source
// only borrow them.
struct Source {
    hb_blob_t* blob;
    hb_face_t* face;
    hb_font_t* font;
    unsigned glyphs;
};

// Makes one charstring per glyph in glyph order, so every glyph keeps its TrueType index.
std::vector<Bytes> charStrings(const Source& s) {
    hb_draw_funcs_t* funcs = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(funcs, moveTo, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(funcs, lineTo, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(funcs, quadraticTo, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(funcs, cubicTo, nullptr, nullptr);
    std::vector<Bytes> out;
    for (unsigned g = 0; g < s.glyphs; ++g) {
        // A new Outline for each glyph, because a charstring starts at the origin and carries its
        // own advance.
        Outline o;
        o.width = hb_font_get_glyph_h_advance(s.font, g);
        hb_font_get_glyph_shape(s.font, g, funcs, &o);
        // A glyph without contours, such as a space, has not written its advance yet; for the
        // others this does nothing.
        o.width_();
        op(o.ops, 14);
        out.push_back(std::move(o.ops));
    }
    hb_draw_funcs_destroy(funcs);
    return out;
}

// The parts of a CFF whose Top DICT offsets depend on where everything else goes.
struct Layout {
    Bytes charset, encoding, charStrings, privateDict, fdSelect, fdArray;
};

// Works out where each part lies when they follow one another from base, in the order used here.
// cff has to join them in the same order, or the offsets point into the wrong part. A part that
// one form lacks is empty and takes no room.
Bytes topDict(const Layout& l, bool cid, double scale, std::uint32_t base, int fontSID, std::uint32_t cidCount) {
    std::uint32_t at = base;
    const std::uint32_t charset = at;
    at += static_cast<std::uint32_t>(l.charset.size());
    const std::uint32_t encoding = at;
    at += static_cast<std::uint32_t>(l.encoding.size());
    const std::uint32_t charStrings = at;
    at += static_cast<std::uint32_t>(l.charStrings.size());
    const std::uint32_t privateDict = at;
    at += static_cast<std::uint32_t>(l.privateDict.size());
    const std::uint32_t fdSelect = at;
    at += static_cast<std::uint32_t>(l.fdSelect.size());
    const std::uint32_t fdArray = at;
    Bytes d;
    if (cid) {
        // The registry, ordering and supplement operator has to be the first in the Top DICT,
        // since it marks the font as CID-keyed.
        dictInteger(d, fontSID);     // "Adobe"
        dictInteger(d, fontSID + 1); // "Identity"
        dictInteger(d, 0);
        op(d, 1230);
    }
    // The font matrix scales font units to the text unit: a font of 2048 units per em gets 1/2048
    // on the diagonal.
    for (double v : {scale, 0.0, 0.0, scale, 0.0, 0.0}) {
        if (v == 0)
            dictInteger(d, 0);
        else
            dictReal(d, v);
    }
    op(d, 1207);
    dictOffset(d, charset);
    op(d, 15);
    if (cid) {
        dictOffset(d, cidCount);
        op(d, 1234);
        dictOffset(d, fdArray);
        op(d, 1236);
        dictOffset(d, fdSelect);
        op(d, 1237);
    } else {
        dictOffset(d, encoding);
        op(d, 16);
        // The Private operator takes the size first and the offset second.
        dictOffset(d, static_cast<std::uint32_t>(l.privateDict.size()));
        dictOffset(d, privateDict);
        op(d, 18);
    }
    dictOffset(d, charStrings);
    op(d, 17);
    return d;
}

// Assembles a whole program: header, name, Top DICT, string and global subroutine INDEXes, then
// the parts that topDict places. The CID-keyed form has no glyph names and no encoding, and gets
// an FDSelect and an FDArray instead.
Bytes cff(const Source& s, bool cid) {
    const unsigned n = s.glyphs;
    std::vector<Bytes> strings;
    // Glyph 0 is .notdef by definition and is left out of the names. Glyphs the font does not name
    // are called by their index, such as g12.
    for (unsigned g = 1; g < n && !cid; ++g) {
        char name[64] = {};
        if (!hb_font_get_glyph_name(s.font, g, name, sizeof name) || !name[0])
            std::snprintf(name, sizeof name, "g%u", g);
        strings.emplace_back(name);
    }
    // SIDs 0 to 390 are the standard strings, so the first string of the font is 391. In the
    // CID-keyed form no names come before them, and the two strings added below get 391 and 392.
    const int fontSID = 391 + static_cast<int>(strings.size());
    if (cid) {
        strings.emplace_back("Adobe");
        strings.emplace_back("Identity");
    }
    Layout l;
    // charset format 2: glyphs 1 on have consecutive SIDs (names) or CIDs.
    l.charset.push_back(2);
    put(l.charset, cid ? CffFont::cidOf(1) : 391, 2);
    // The range stores how many glyphs follow its first one. With 50 glyphs it starts at glyph 1
    // and has 48 left, which reaches glyph 49; glyph 0 is implied.
    put(l.charset, n - 2, 2);
    // The built-in encoding (format 0): each glyph up to the last ASCII one gets its ASCII code.
    std::vector<unsigned> codes;
    for (unsigned code = 32; code < 127 && !cid; ++code) {
        hb_codepoint_t g = 0;
        // The encoding lists codes by glyph from glyph 1 on and has a one-byte count, hence the
        // limit of 255. If A is glyph 36, entry 35 becomes 65. When two codes share a glyph, the
        // higher code stays.
        if (hb_font_get_nominal_glyph(s.font, code, &g) && g > 0 && g < 256) {
            if (codes.size() < g)
                codes.resize(g, 0);
            codes[g - 1] = code;
        }
    }
    if (!cid) {
        l.encoding.push_back(0);
        l.encoding.push_back(static_cast<char>(codes.size()));
        for (unsigned code : codes)
            l.encoding.push_back(static_cast<char>(code));
    }
    l.charStrings = index(charStrings(s));
    // With both widths 0, the number in front of each charstring is the advance itself.
    dictInteger(l.privateDict, 0);
    op(l.privateDict, 20); // defaultWidthX
    dictInteger(l.privateDict, 0);
    op(l.privateDict, 21); // nominalWidthX
    if (cid) {
        // FDSelect format 3 with one range: from glyph 0 on all use Font DICT 0, and the glyph
        // count ends the range.
        l.fdSelect.push_back(3);
        put(l.fdSelect, 1, 2);
        put(l.fdSelect, 0, 2);
        l.fdSelect.push_back(0);
        put(l.fdSelect, n, 2);
    }
    const double scale = 1.0 / hb_face_get_upem(s.face);
    Bytes header("\x01\x00\x04\x04", 4);
    const Bytes names = index({"TrimoraTestCFF"});
    const Bytes rest = index(strings) + index({});
    // The Top DICT's size does not depend on its offsets: measure it, then place everything.
    Bytes top = topDict(l, cid, scale, 0, fontSID, CffFont::cidOf(n - 1) + 1);
    // The first part begins after the Top DICT's INDEX, whose own count and offsets are included
    // in the measure.
    const std::uint32_t base =
        static_cast<std::uint32_t>(header.size() + names.size() + index({top}).size() + rest.size());
    top = topDict(l, cid, scale, base, fontSID, CffFont::cidOf(n - 1) + 1);
    Bytes out = header + names + index({top}) + rest + l.charset + l.encoding + l.charStrings + l.privateDict +
                l.fdSelect;
    if (cid) {
        // One Font DICT whose Private DICT follows the FDArray.
        Bytes fd;
        dictOffset(fd, static_cast<std::uint32_t>(l.privateDict.size()));
        dictOffset(fd, 0);
        op(fd, 18);
        // Only the FDArray stands between the end of out and this Private DICT. The zero offset
        // above gives it its final size, as in the Top DICT.
        const std::uint32_t privateAt = static_cast<std::uint32_t>(out.size() + index({fd}).size());
        fd.clear();
        dictOffset(fd, static_cast<std::uint32_t>(l.privateDict.size()));
        dictOffset(fd, privateAt);
        op(fd, 18);
        out += index({fd}) + l.privateDict;
    }
    return out;
}

hb_blob_t* blobOf(const Bytes& bytes) {
    // HarfBuzz gets a copy, so the caller's bytes may go away while the blob is in use.
    return hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_DUPLICATE, nullptr,
                          nullptr);
}

// The TrueType font's tables without its TrueType outlines and hinting, with the CFF outlines.
Bytes openType(const Source& s, const Bytes& program) {
    hb_face_t* builder = hb_face_builder_create();
    hb_tag_t tags[64];
    unsigned count = 64;
    hb_face_get_table_tags(s.face, 0, &count, tags);
    for (unsigned i = 0; i < count; ++i) {
        const hb_tag_t t = tags[i];
        if (t == HB_TAG('g', 'l', 'y', 'f') || t == HB_TAG('l', 'o', 'c', 'a') || t == HB_TAG('c', 'v', 't', ' ') ||
            t == HB_TAG('f', 'p', 'g', 'm') || t == HB_TAG('p', 'r', 'e', 'p') || t == HB_TAG('g', 'a', 's', 'p') ||
            t == HB_TAG('h', 'd', 'm', 'x') || t == HB_TAG('L', 'T', 'S', 'H') || t == HB_TAG('V', 'D', 'M', 'X') ||
            t == HB_TAG('m', 'a', 'x', 'p'))
            continue;
        hb_blob_t* table = hb_face_reference_table(s.face, t);
        hb_face_builder_add_table(builder, t, table);
        hb_blob_destroy(table);
    }
    // Version 0.5 of maxp, which goes with CFF outlines, holds nothing but the glyph count; the
    // TrueType version was skipped above.
    Bytes maxp("\x00\x00\x50\x00", 4);
    put(maxp, s.glyphs, 2);
    hb_blob_t* table = blobOf(maxp);
    hb_face_builder_add_table(builder, HB_TAG('m', 'a', 'x', 'p'), table);
    hb_blob_destroy(table);
    table = blobOf(program);
    hb_face_builder_add_table(builder, HB_TAG('C', 'F', 'F', ' '), table);
    hb_blob_destroy(table);
    hb_blob_t* font = hb_face_reference_blob(builder);
    unsigned length = 0;
    const char* data = hb_blob_get_data(font, &length);
    Bytes out(data ? data : "", data ? length : 0);
    hb_blob_destroy(font);
    hb_face_destroy(builder);
    return out;
}

} // namespace

// The blob reads trueType in place, so the string has to stay unchanged until the handles are
// released at the end.
CffFont makeCffFont(const std::string& trueType) {
    Source s;
    s.blob = hb_blob_create(trueType.data(), static_cast<unsigned>(trueType.size()), HB_MEMORY_MODE_READONLY,
                            nullptr, nullptr);
    s.face = hb_face_create(s.blob, 0);
    // A new font is scaled to its units per em, so outlines and advances arrive in font units.
    s.font = hb_font_create(s.face);
    s.glyphs = hb_face_get_glyph_count(s.face);
    CffFont out;
    // The lower bound keeps the charset's glyphs-left count above zero. The upper one keeps 16-bit
    // fields from overflowing: the last CID is at most 64998 + 100 = 65098. Bytes that are no font
    // give no glyphs and end up here too.
    if (s.glyphs > 2 && s.glyphs < 65000) {
        out.bare = cff(s, false);
        out.cidKeyed = cff(s, true);
        out.openType = openType(s, out.bare);
    }
    hb_font_destroy(s.font);
    hb_face_destroy(s.face);
    hb_blob_destroy(s.blob);
    return out;
}

} // namespace trmtest
