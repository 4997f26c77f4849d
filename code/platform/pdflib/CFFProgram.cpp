/*
 * Reads a CFF font program once, in the constructor, into lookup tables that the const methods
 * then only index. Control follows the format's own chain: the header leads to the Name INDEX, its
 * end to the Top DICT INDEX, and the first Top DICT gives the offsets of the glyph programs, the
 * charset and the encoding. The glyph count comes first because it bounds the loops over the other
 * two. A CID-keyed font ends with a table from CID to glyph, a name-keyed one with a table from
 * code to glyph if its encoding is custom. Reads go through Reader, so a bad offset ends in an
 * Error rather than a read outside the data.
 */
#include "platform/pdflib/CFFProgram_p.h"

#include <algorithm>
#include <map>

#include "platform/pdflib/Error.h"

namespace pdflib::detail {

namespace {

constexpr std::string_view kStandardNames[] = {
    "space",      "exclam",     "quotedbl",    "numbersign",   "dollar",     "percent",     "ampersand",
    "quoteright", "parenleft",  "parenright",  "asterisk",     "plus",       "comma",       "hyphen",
    "period",     "slash",      "zero",        "one",          "two",        "three",       "four",
    "five",       "six",        "seven",       "eight",        "nine",       "colon",       "semicolon",
    "less",       "equal",      "greater",     "question",     "at",         "A",           "B",
    "C",          "D",          "E",           "F",            "G",          "H",           "I",
    "J",          "K",          "L",           "M",            "N",          "O",           "P",
    "Q",          "R",          "S",           "T",            "U",          "V",           "W",
    "X",          "Y",          "Z",           "bracketleft",  "backslash",  "bracketright", "asciicircum",
    "underscore", "quoteleft",  "a",           "b",            "c",          "d",           "e",
    "f",          "g",          "h",           "i",            "j",          "k",           "l",
    "m",          "n",          "o",           "p",            "q",          "r",           "s",
    "t",          "u",          "v",           "w",            "x",          "y",           "z",
    "braceleft",  "bar",        "braceright",  "asciitilde",
};

[[noreturn]] void damaged() {
    throw Error(kErrorDamaged, "CFF font program cannot be read");
}

// Bounds-checked big-endian reading.
class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}

    // The length is compared with what remains after at, not with at + bytes, so a huge offset
    // cannot wrap round and pass. Widths other than 1 to 4 are refused here, which also covers an
    // offSize taken from the file.
    std::uint32_t number(std::size_t at, unsigned bytes) const {
        if (bytes == 0 || bytes > 4 || at > data_.size() || data_.size() - at < bytes)
            damaged();
        std::uint32_t v = 0;
        for (unsigned i = 0; i < bytes; ++i)
            v = v << 8 | static_cast<unsigned char>(data_[at + i]);
        return v;
    }
    std::size_t size() const { return data_.size(); }
    std::string_view slice(std::size_t at, std::size_t length) const {
        if (at > data_.size() || data_.size() - at < length)
            damaged();
        return data_.substr(at, length);
    }

private:
    std::string_view data_;
};

// An INDEX: its items and where the next structure starts.
struct Index {
    std::vector<std::string_view> items;
    std::size_t end = 0;
};

Index readIndex(const Reader& r, std::size_t at) {
    Index index;
    const std::uint32_t count = r.number(at, 2);
    // An empty INDEX is just its two-byte count, with no offSize or offsets after it.
    if (count == 0) {
        index.end = at + 2;
        return index;
    }
    const unsigned offSize = r.number(at + 2, 1);
    const std::size_t offsets = at + 3;
    // Offsets count from 1, so data points one byte before the first item. With two items and
    // offSize 1 at position 0, the offsets fill bytes 3 to 5, data is 5, and offset 1 means byte
    // 6.
    const std::size_t data = offsets + (static_cast<std::size_t>(count) + 1) * offSize - 1;
    std::uint32_t previous = r.number(offsets, offSize);
    index.items.reserve(count);
    for (std::uint32_t i = 1; i <= count; ++i) {
        const std::uint32_t next = r.number(offsets + static_cast<std::size_t>(i) * offSize, offSize);
        // Offsets must not go down, or the unsigned length below would wrap. Equal neighbours are
        // fine and give an empty item.
        if (next < previous || previous == 0)
            damaged();
        index.items.push_back(r.slice(data + previous, next - previous));
        previous = next;
    }
    index.end = data + previous;
    return index;
}

// The operators of a DICT with their operands (integers; reals are kept as 0), by operator:
// one-byte operators as they are, two-byte ones as 1200 + the second byte.
std::map<int, std::vector<std::int64_t>> readDict(std::string_view dict) {
    std::map<int, std::vector<std::int64_t>> entries;
    std::vector<std::int64_t> operands;
    const Reader r(dict);
    for (std::size_t at = 0; at < dict.size();) {
        const unsigned b0 = r.number(at, 1);
        if (b0 <= 21) {
            int op = static_cast<int>(b0);
            ++at;
            if (b0 == 12) {
                op = 1200 + static_cast<int>(r.number(at, 1));
                ++at;
            }
            // Operands come before their operator, so the ones gathered so far belong to it and
            // the next operator starts with none. If an operator is repeated, the last one stands.
            entries[op] = std::move(operands);
            operands.clear();
        } else if (b0 == 28) {
            operands.push_back(static_cast<std::int16_t>(r.number(at + 1, 2)));
            at += 3;
        } else if (b0 == 29) {
            operands.push_back(static_cast<std::int32_t>(r.number(at + 1, 4)));
            at += 5;
        } else if (b0 == 30) {
            ++at;
            // A real is packed in half-bytes and ends at the first one that is F, in either half
            // of a byte. The digits are skipped, but a 0 is still pushed so that the operand count
            // stays right.
            while ((r.number(at, 1) & 0x0F) != 0x0F && (r.number(at, 1) >> 4) != 0x0F)
                ++at;
            ++at;
            operands.push_back(0);
        } else if (b0 >= 32 && b0 <= 246) {
            operands.push_back(static_cast<std::int64_t>(b0) - 139);
            ++at;
        } else if (b0 >= 247 && b0 <= 250) {
            // Two-byte positive numbers: 247 followed by 0 is 108, and 250 followed by 255 is 3 *
            // 256 + 255 + 108 = 1131. The next branch mirrors this for -108 to -1131.
            operands.push_back((static_cast<std::int64_t>(b0) - 247) * 256 + r.number(at + 1, 1) + 108);
            at += 2;
        } else if (b0 >= 251 && b0 <= 254) {
            operands.push_back(-(static_cast<std::int64_t>(b0) - 251) * 256 - r.number(at + 1, 1) - 108);
            at += 2;
        } else {
            damaged();
        }
        if (operands.size() > 48)
            damaged();
    }
    return entries;
}

// The operator's last operand as an offset into the program. A missing operator gives 0, which the
// constructor reads as no glyph programs, the default charset or the standard encoding.
std::size_t offsetOf(const std::map<int, std::vector<std::int64_t>>& dict, int op, std::size_t size) {
    const auto it = dict.find(op);
    if (it == dict.end() || it->second.empty())
        return 0;
    const std::int64_t offset = it->second.back();
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= size)
        damaged();
    return static_cast<std::size_t>(offset);
}

} // namespace

CFFProgram::CFFProgram(std::string_view cff) {
    const Reader r(cff);
    if (r.number(0, 1) != 1)
        damaged(); // only CFF version 1; CFF2 has no charset or encoding
    const Index names = readIndex(r, r.number(2, 1));
    const Index topDicts = readIndex(r, names.end);
    if (topDicts.items.empty())
        damaged();
    const auto top = readDict(topDicts.items.front());
    cidKeyed_ = top.count(1230) != 0; // ROS
    const std::size_t charStrings = offsetOf(top, 17, r.size());
    if (charStrings == 0)
        damaged();
    glyphCount_ = static_cast<unsigned>(readIndex(r, charStrings).items.size());
    if (glyphCount_ == 0)
        damaged();

    // The charset: SIDs (CIDs) of glyphs 1 on. 0 is ISOAdobe (SID = glyph); 1 and 2, the expert
    // sets, are not kept (no name-keyed lookup here needs them).
    glyphSIDs_.assign(glyphCount_, 0);
    const std::size_t charset = offsetOf(top, 15, r.size());
    if (charset == 0) {
        for (unsigned g = 0; g < glyphCount_; ++g)
            glyphSIDs_[g] = g;
    } else if (charset > 2) {
        const unsigned format = r.number(charset, 1);
        std::size_t at = charset + 1;
        // Glyph 0 has no charset entry and keeps SID 0.
        for (unsigned g = 1; g < glyphCount_;) {
            if (format == 0) {
                glyphSIDs_[g++] = r.number(at, 2);
                at += 2;
            } else if (format == 1 || format == 2) {
                const std::uint32_t first = r.number(at, 2);
                const std::uint32_t left = r.number(at + 2, format == 1 ? 1 : 2);
                at += format == 1 ? 3 : 4;
                // A range covers left + 1 glyphs: first 10 with left 2 gives SIDs 10, 11 and 12.
                // The glyph check stops a range that runs past the last glyph.
                for (std::uint32_t i = 0; i <= left && g < glyphCount_; ++i)
                    glyphSIDs_[g++] = first + i;
            } else {
                damaged();
            }
        }
    } else if (cidKeyed_) {
        damaged(); // a CID-keyed font's charset is its own
    }
    if (cidKeyed_) {
        for (unsigned g = glyphCount_; g-- > 0;) { // the first glyph of a CID wins
            if (glyphSIDs_[g] >= cidGlyphs_.size())
                cidGlyphs_.resize(glyphSIDs_[g] + 1, 0);
            // Stored as glyph + 1 so that 0 can mean no glyph, since glyph 0 is a real answer
            // here. glyphForCID takes the 1 off again.
            cidGlyphs_[glyphSIDs_[g]] = g + 1;
        }
        // A CID-keyed font has no built-in encoding, so encoding_ and codeGlyphs_ keep their
        // defaults.
        return;
    }

    const std::size_t encoding = offsetOf(top, 16, r.size());
    if (encoding == 0)
        return;
    if (encoding == 1) {
        encoding_ = Encoding::Expert;
        return;
    }
    encoding_ = Encoding::Custom;
    codeGlyphs_.assign(256, 0);
    const unsigned format = r.number(encoding, 1);
    std::size_t at = encoding + 1;
    unsigned glyph = 1;
    // The top bit only announces supplements, so it is masked off to get the format. Codes are
    // listed in glyph order from glyph 1; those for glyphs the font lacks are still read past,
    // which leaves at on the supplements.
    if ((format & 0x7F) == 0) {
        const unsigned codes = r.number(at++, 1);
        for (unsigned i = 0; i < codes; ++i, ++glyph)
            if (glyph < glyphCount_)
                codeGlyphs_[r.number(at + i, 1)] = glyph;
        at += codes;
    } else if ((format & 0x7F) == 1) {
        const unsigned ranges = r.number(at++, 1);
        for (unsigned i = 0; i < ranges; ++i, at += 2) {
            const unsigned first = r.number(at, 1), left = r.number(at + 1, 1);
            // A range gives consecutive codes to consecutive glyphs: first 65 with left 2 maps
            // codes 65, 66 and 67 to the next three glyphs. Codes above 255 are dropped.
            for (unsigned code = first; code <= first + left && code < 256; ++code, ++glyph)
                if (glyph < glyphCount_)
                    codeGlyphs_[code] = glyph;
        }
    } else {
        damaged();
    }
    // Supplements: more codes for glyphs named by their SIDs.
    if (format & 0x80) {
        std::map<std::uint32_t, std::uint32_t> glyphBySID;
        // Walks down so that the lowest glyph wins when several share a SID.
        for (unsigned g = glyphCount_; g-- > 1;)
            glyphBySID[glyphSIDs_[g]] = g;
        const unsigned supplements = r.number(at++, 1);
        for (unsigned i = 0; i < supplements; ++i, at += 3)
            if (const auto named = glyphBySID.find(r.number(at + 1, 2)); named != glyphBySID.end())
                codeGlyphs_[r.number(at, 1)] = named->second;
    }
}

std::optional<std::uint32_t> CFFProgram::glyphForCID(std::uint32_t cid) const {
    // In a name-keyed font the number is taken directly as a glyph index, checked only against the
    // glyph count.
    if (!cidKeyed_)
        return cid < glyphCount_ ? std::optional<std::uint32_t>(cid) : std::nullopt;
    if (cid >= cidGlyphs_.size() || cidGlyphs_[cid] == 0)
        return std::nullopt;
    return cidGlyphs_[cid] - 1;
}

std::optional<std::uint32_t> CFFProgram::customGlyph(unsigned code) const {
    // Unlike cidGlyphs_, this table holds plain glyph numbers: 0 can mean not encoded because the
    // constructor hands out codes from glyph 1 on.
    if (encoding_ != Encoding::Custom || code >= codeGlyphs_.size() || codeGlyphs_[code] == 0)
        return std::nullopt;
    return codeGlyphs_[code];
}

std::string_view standardEncodingName(unsigned code) {
    // The table starts at code 32, so code 65 reads entry 33, "A".
    return code >= 32 && code <= 126 ? kStandardNames[code - 32] : std::string_view();
}

} // namespace pdflib::detail
