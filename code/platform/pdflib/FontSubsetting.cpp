// Font subsetting: each embedded TrueType, OpenType or CFF program keeps the glyphs that the
// pages' text can reach through the font's codes, as a viewer maps them (ISO 32000-1, 9.6.6 for
// simple fonts, 9.7.4.2 for CIDFonts). Where a code's glyph cannot be told, the program stays
// whole.
#include <array>
#include <optional>
#include <set>
#include <string_view>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>

#include "platform/pdflib/CFFProgram_p.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Document_p.h"
#include "platform/pdflib/FontProgram_p.h"
#include "platform/pdflib/FontUsage_p.h"
#include "platform/pdflib/Guard_p.h"
#include "platform/pdflib/StreamReading_p.h"

namespace pdflib {

namespace {

using detail::FontProgram;
using detail::FontUse;

constexpr std::size_t kMaxFontBytes = std::size_t(64) << 20;
constexpr std::size_t kMaxCIDToGIDMapBytes = 65536 * 2;

// The upper halves of WinAnsiEncoding and MacRomanEncoding (undefined WinAnsi codes as bullets).
constexpr char16_t kWinAnsiHigh[128] = {
    0x20AC, 0x2022, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0x2022, 0x017D, 0x2022, 0x2022, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x2022, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

using GlyphNames = std::array<std::string, 256>;

bool isStandardEncodingName(QPDFObjectHandle name) {
    return name.isNameAndEquals("/WinAnsiEncoding") || name.isNameAndEquals("/MacRomanEncoding") ||
           name.isNameAndEquals("/StandardEncoding");
}

// The names a font's /Differences gives its codes. False for encodings the tables here do not
// cover (MacExpertEncoding, anything unknown).
bool readDifferences(QPDFObjectHandle font, GlyphNames& names) {
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    if (encoding.isNull())
        return true;
    if (encoding.isName())
        return isStandardEncodingName(encoding);
    if (!encoding.isDictionary())
        return false;
    QPDFObjectHandle base = encoding.getKey("/BaseEncoding");
    if (!base.isNull() && !isStandardEncodingName(base))
        return false;
    QPDFObjectHandle differences = encoding.getKey("/Differences");
    if (differences.isNull())
        return true;
    if (!differences.isArray())
        return false;
    long long code = 0;
    for (QPDFObjectHandle item : differences.aitems()) {
        if (item.isInteger())
            code = item.getIntValue();
        else if (item.isName() && code >= 0 && code < 256)
            names[static_cast<std::size_t>(code++)] = item.getName().substr(1);
        else
            return false;
    }
    return true;
}

// "uniXXXX", "uXXXX" to "uXXXXXX", or a single letter.
std::optional<std::uint32_t> nameUnicode(std::string_view name) {
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return static_cast<unsigned char>(name[0]);
    std::string_view hex;
    if (name.size() == 7 && name.substr(0, 3) == "uni")
        hex = name.substr(3);
    else if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u')
        hex = name.substr(1);
    else
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c)))
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'A' + 10);
    }
    return value;
}

bool isSymbolic(QPDFObjectHandle font) {
    QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
    QPDFObjectHandle flags = descriptor.isDictionary() ? descriptor.getKey("/Flags") : descriptor;
    return flags.isInteger() && (flags.getIntValue() & 4) != 0;
}

// Every glyph a viewer may pick for the code: the symbol subtable at the code and its 0xF000
// aliases, the Macintosh subtable, and the Unicode subtables at what the code means in each
// standard encoding. Viewers differ in the order they try these, so all of them are kept.
void addCodeGlyphs(const FontProgram& program, unsigned code, std::set<std::uint32_t>& glyphs) {
    auto add = [&](std::optional<std::uint32_t> gid) {
        if (gid)
            glyphs.insert(*gid);
    };
    for (std::uint32_t alias : {code, 0xF000 | code, 0xF100 | code, 0xF200 | code})
        add(program.cmapGlyph(3, 0, alias));
    add(program.cmapGlyph(1, 0, code));
    std::set<std::uint32_t> unicodes = {code};
    if (code >= 0x80) {
        unicodes.insert(kWinAnsiHigh[code - 0x80]);
        unicodes.insert(kMacRomanHigh[code - 0x80]);
    } else if (code == 0x27 || code == 0x60) {
        unicodes.insert(code == 0x27 ? 0x2019u : 0x2018u); // StandardEncoding's quotes
    }
    for (std::uint32_t u : unicodes) {
        program.addUnicodeGlyphs(u, glyphs);
        for (unsigned mac = 0; mac < 128; ++mac)
            if (kMacRomanHigh[mac] == u)
                add(program.cmapGlyph(1, 0, mac + 0x80));
    }
}

bool addSimpleGlyphs(const FontProgram& program, const FontUse& use, std::set<std::uint32_t>& glyphs) {
    QPDFObjectHandle font = use.font;
    GlyphNames names;
    if (!readDifferences(font, names))
        return false;
    // StandardEncoding's upper half is not among the tables here.
    const bool standardUpperHalf = font.getKey("/Encoding").isNull() && !isSymbolic(font);
    for (unsigned code = 0; code < 256; ++code) {
        if (!use.codes[code])
            continue;
        if (const std::string& name = names[code]; !name.empty()) {
            const auto named = program.namedGlyph(name);
            const auto unicode = nameUnicode(name);
            if (!named && !unicode)
                return false;
            if (named)
                glyphs.insert(*named);
            if (unicode)
                program.addUnicodeGlyphs(*unicode, glyphs);
        } else if (code >= 0x80 && standardUpperHalf) {
            return false;
        }
        addCodeGlyphs(program, code, glyphs);
    }
    return true;
}

// The name a standard encoding gives a code, as far as the names here go (codes 32 to 126), and
// the other name WinAnsiEncoding and MacRomanEncoding give two of them.
std::vector<std::string_view> baseEncodingNames(QPDFObjectHandle base, unsigned code) {
    std::vector<std::string_view> names;
    if (const std::string_view name = detail::standardEncodingName(code); !name.empty())
        names.push_back(name);
    if (!base.isNameAndEquals("/StandardEncoding") && (code == 0x27 || code == 0x60))
        names.push_back(code == 0x27 ? "quotesingle" : "grave");
    return names;
}

// A simple font over CFF outlines: each code's glyph by its name (the font's /Differences, its
// named base encoding) or by the program's own encoding, which a viewer takes when the font
// names no base or is symbolic. Every glyph a viewer may pick is kept.
bool addCFFSimpleGlyphs(const FontProgram& program, const FontUse& use, std::set<std::uint32_t>& glyphs) {
    const detail::CFFProgram& cff = *program.cff();
    QPDFObjectHandle font = use.font;
    GlyphNames names;
    if (cff.isCIDKeyed() || !readDifferences(font, names))
        return false;
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    QPDFObjectHandle base = encoding.isDictionary() ? encoding.getKey("/BaseEncoding") : encoding;
    const bool namedBase = isStandardEncodingName(base);
    const bool builtInUsed = !namedBase || isSymbolic(font);
    for (unsigned code = 0; code < 256; ++code) {
        if (!use.codes[code])
            continue;
        addCodeGlyphs(program, code, glyphs); // an OpenType program's cmap, which some viewers read
        if (const std::string& name = names[code]; !name.empty()) {
            const auto named = program.namedGlyph(name);
            if (!named)
                return false;
            glyphs.insert(*named);
            continue;
        }
        bool known = false;
        if (namedBase) {
            const std::vector<std::string_view> candidates = baseEncodingNames(base, code);
            for (std::string_view name : candidates)
                if (const auto named = program.namedGlyph(name))
                    glyphs.insert(*named);
            known = !candidates.empty() && !builtInUsed;
        }
        if (builtInUsed && cff.encoding() == detail::CFFProgram::Encoding::Custom) {
            if (const auto glyph = cff.customGlyph(code))
                glyphs.insert(*glyph);
            known = true;
        } else if (builtInUsed && cff.encoding() == detail::CFFProgram::Encoding::Standard) {
            const std::string_view name = detail::standardEncodingName(code);
            if (const auto named = name.empty() ? std::nullopt : program.namedGlyph(name))
                glyphs.insert(*named);
            known = !name.empty();
        }
        if (!known)
            return false;
    }
    return true;
}

// A CIDSet lists the glyphs present; PDF/A checks it, so such a font stays whole.
bool hasCIDSet(QPDFObjectHandle cidFont) {
    QPDFObjectHandle descriptor = cidFont.getKey("/FontDescriptor");
    return descriptor.isDictionary() && descriptor.hasKey("/CIDSet");
}

bool isIdentityEncoded(QPDFObjectHandle font) {
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    return encoding.isNameAndEquals("/Identity-H") || encoding.isNameAndEquals("/Identity-V");
}

// A CIDFontType0 font: CIDs are glyphs through a CID-keyed program's charset, and glyph indices
// themselves in any other program.
bool addCFFCIDGlyphs(const FontProgram& program, const FontUse& use, std::set<std::uint32_t>& glyphs) {
    QPDFObjectHandle cidFont = detail::descendantFont(use.font);
    if (!isIdentityEncoded(use.font) || !cidFont.getKey("/Subtype").isNameAndEquals("/CIDFontType0") ||
        hasCIDSet(cidFont))
        return false;
    for (std::uint32_t cid = 0; cid < use.codes.size(); ++cid)
        if (use.codes[cid])
            if (const auto glyph = program.cff()->glyphForCID(cid))
                glyphs.insert(*glyph);
    return true;
}

bool addCIDGlyphs(const FontUse& use, std::set<std::uint32_t>& glyphs) {
    QPDFObjectHandle font = use.font;
    if (!isIdentityEncoded(font))
        return false;
    QPDFObjectHandle cidFont = detail::descendantFont(font);
    if (!cidFont.getKey("/Subtype").isNameAndEquals("/CIDFontType2") || hasCIDSet(cidFont))
        return false;
    QPDFObjectHandle map = cidFont.getKey("/CIDToGIDMap");
    std::string table;
    if (map.isStream())
        table = detail::readStream(map, qpdf_dl_specialized, kMaxCIDToGIDMapBytes);
    else if (!map.isNull() && !map.isNameAndEquals("/Identity"))
        return false;
    for (std::uint32_t cid = 0; cid < use.codes.size(); ++cid) {
        if (!use.codes[cid])
            continue;
        if (!map.isStream())
            glyphs.insert(cid);
        else if (2 * cid + 1 < table.size())
            glyphs.insert(static_cast<unsigned char>(table[2 * cid]) << 8 | static_cast<unsigned char>(table[2 * cid + 1]));
    }
    return true;
}

std::string deflated(const std::string& bytes) {
    Pl_Buffer buffer("font");
    Pl_Flate flate("font", &buffer, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    flate.finish();
    const std::shared_ptr<Buffer> out = buffer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(out->getBuffer()), out->getSize());
}

// The glyphs the fonts that use a program reach; false when that cannot be told.
bool addGlyphs(const FontProgram& program, const FontUse& use, std::set<std::uint32_t>& glyphs) {
    QPDFObjectHandle font = use.font;
    QPDFObjectHandle fontType = font.getKey("/Subtype");
    if (program.hasTrueTypeOutlines()) {
        if (fontType.isNameAndEquals("/TrueType"))
            return addSimpleGlyphs(program, use, glyphs);
        return fontType.isNameAndEquals("/Type0") && addCIDGlyphs(use, glyphs);
    }
    if (fontType.isNameAndEquals("/Type1"))
        return addCFFSimpleGlyphs(program, use, glyphs);
    return fontType.isNameAndEquals("/Type0") && addCFFCIDGlyphs(program, use, glyphs);
}

// Subsets one program for the fonts that use it; false when it stays as it is.
bool subsetProgram(QPDFObjectHandle stream, const std::vector<const FontUse*>& uses) {
    // FontFile2 has no subtype; FontFile3 names what it holds.
    QPDFObjectHandle subtype = stream.getDict().getKey("/Subtype");
    const bool bareCFF = subtype.isNameAndEquals("/Type1C") || subtype.isNameAndEquals("/CIDFontType0C");
    if (!subtype.isNull() && !subtype.isNameAndEquals("/OpenType") && !bareCFF)
        return false;
    const FontProgram program(detail::readStream(stream, qpdf_dl_specialized, kMaxFontBytes),
                              bareCFF ? FontProgram::Form::BareCFF : FontProgram::Form::OpenType);
    if (!program.hasTrueTypeOutlines() && !program.cff())
        return false;
    std::set<std::uint32_t> glyphs = {0};
    bool simple = false;
    for (const FontUse* use : uses) {
        QPDFObjectHandle font = use->font;
        simple = simple || !font.getKey("/Subtype").isNameAndEquals("/Type0");
        if (!addGlyphs(program, *use, glyphs))
            return false;
    }
    const std::string subset = program.subset(glyphs, simple);
    if (subset.empty())
        return false;
    std::string compressed = deflated(subset);
    if (static_cast<std::int64_t>(compressed.size()) >= detail::storedStreamLength(stream))
        return false;
    stream.replaceStreamData(compressed, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    if (subtype.isNull())
        stream.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(subset.size())));
    return true;
}

} // namespace

int Document::subsetEmbeddedFonts() {
    return detail::guarded([&] {
        std::map<QPDFObjGen, std::vector<const FontUse*>> byProgram;
        std::unique_ptr<detail::FontUsage> usage;
        try {
            usage = std::make_unique<detail::FontUsage>(*impl_->qpdf, impl_->budget);
        } catch (const std::exception&) {
            return 0; // content that cannot be read whole: no font can be accounted for
        }
        std::map<QPDFObjGen, QPDFObjectHandle> programs;
        for (const auto& [id, use] : usage->uses()) {
            QPDFObjectHandle program = detail::fontProgram(use.font);
            if (!program.isStream() || usage->untouchable().count(program.getObjGen()) != 0)
                continue;
            programs[program.getObjGen()] = program;
            byProgram[program.getObjGen()].push_back(&use);
        }
        int replaced = 0;
        for (const auto& [id, uses] : byProgram) {
            try {
                replaced += subsetProgram(programs[id], uses) ? 1 : 0;
            } catch (const std::exception&) {
                // A program that cannot be read or subset stays as it is.
            }
        }
        impl_->collectWarnings();
        return replaced;
    });
}

} // namespace pdflib
