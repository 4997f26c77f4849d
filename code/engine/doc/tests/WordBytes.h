// Hand-made Word 97-2003 documents for the tests: a FIB, one piece of text, one character property
// page with the runs given, optional field table, "Data" records and embedded-object storages.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "DrawingBytes.h"
#include "OleTestFiles.h"

namespace wordtest {

using namespace drawingtest;

constexpr std::uint32_t kFcMin = 0x400;
constexpr std::uint32_t kRgFcLcb = 154; // with csw 14 and cslw 22
constexpr std::uint16_t kCbRgFcLcb = 93;

// SPRMs of a CHPX.
inline std::string picLocation(std::uint32_t v) { return u16le(0x6A03) + u32le(v); }
inline std::string fSpec() { return u16le(0x0855) + "\x01"; }
inline std::string fOle2() { return u16le(0x080A) + "\x01"; }
inline std::string fData() { return u16le(0x0806) + "\x01"; }

struct Run {
    std::uint32_t cp;    // first character of the run
    std::string grpprl;  // empty: no properties of its own
};

struct Field {
    std::uint32_t cp;      // of the character
    std::uint8_t kind;     // 0x13, 0x14, 0x15
    std::uint8_t flt = 0;  // field type of a begin
};

// The drawing layer: PNG (or JPEG) pictures stored in "WordDocument" after the property page, and the
// drawings of DggInfo, each a list of the store pictures (from 1) its shapes show. DggInfo comes
// last in the table stream, followed by afterDrawings. Grouped, the shapes of the first drawing
// lie one inch square in a group of one square inch whose own shape has no anchor record, as
// LibreOffice writes a group; groupAnchor (left, top, right, bottom), when given, is its entry of
// the shape anchor table.
struct DrawingLayer {
    std::vector<std::string> pictures;
    std::vector<std::vector<std::uint32_t>> drawings;
    std::string afterDrawings;
    bool grouped = false;
    std::vector<std::int32_t> groupAnchor = {};
};

struct Doc {
    std::string text;  // one byte per character in the file unless unicode
    bool unicode = false;
    std::vector<Run> runs{{0, {}}};
    std::vector<Field> fields;  // of the main text
    std::string data;           // "Data"; empty: none
    std::uint16_t nFib = 0x00C1;
    std::uint16_t magic = 0x6A62;
    std::uint16_t flags = 0x0200;  // the table stream is "1Table"
    std::uint16_t dopFlags = 0;
    std::map<std::string, std::string> extra;  // further elements (oletest::makeFile paths)
    DrawingLayer drawing;
};

// Where the FIB's pair of the given number lies in "WordDocument".
inline std::uint32_t fcLcbPosition(std::uint32_t pair) { return kRgFcLcb + 8 * pair; }

struct Built {
    std::string main, table;
    std::uint32_t chpxPage = 0;        // page number of the character property page
    std::uint32_t fltPosition = 0;     // table position of the first field's flt byte
    std::uint32_t fcLcbPosition(std::uint32_t pair) const { return wordtest::fcLcbPosition(pair); }
};

inline void put32(std::string& s, std::uint32_t at, std::uint32_t v) { s.replace(at, 4, u32le(v)); }
inline void put16(std::string& s, std::uint32_t at, std::uint16_t v) { s.replace(at, 2, u16le(v)); }

// The shape id of the group of a grouped drawing.
inline std::uint32_t groupShapeId(std::uint16_t number, std::size_t shapes) {
    return number * 1024u + 1 + static_cast<std::uint32_t>(shapes);
}

// A drawing: FDG, then the group of its shapes, each showing one store picture.
inline std::string wordDrawing(std::uint16_t number, const std::vector<std::uint32_t>& pibs, bool grouped = false) {
    std::string pictureShapes;
    for (std::size_t j = 0; j < pibs.size(); ++j)
        pictureShapes += spContainer({fsp(number * 1024 + 1 + static_cast<std::uint32_t>(j), 0xA00),
                                      fopt({{odraw::kPib | odraw::kBlipIdFlag, pibs[j]}}),
                                      grouped ? childAnchor(0, 0, 1440, 1440) : atom(odraw::kClientAnchor, u32le(0))});
    if (grouped) {
        const std::string own = spContainer({atom(odraw::kFSPGR, rect(0, 0, 1440, 1440), 0, 1),
                                             fsp(groupShapeId(number, pibs.size()), 0x201)});
        pictureShapes = header(0xF, 0, odraw::kSpgrContainer, static_cast<std::uint32_t>(own.size() + pictureShapes.size())) +
                        own + pictureShapes;
    }
    const std::string shapes =
        spContainer({atom(odraw::kFSPGR, rect(0, 0, 0, 0), 0, 1), fsp(number * 1024, 0x5)}) + pictureShapes;
    const auto count = static_cast<std::uint32_t>(pibs.size() + (grouped ? 2 : 1));
    return container(odraw::kDgContainer,
                     {atom(0xF008, u32le(count) + u32le(number * 1024 + count - 1), number),
                      header(0xF, 0, odraw::kSpgrContainer, static_cast<std::uint32_t>(shapes.size())) + shapes});
}

// Appends the pictures to the main stream (cbMac after them) and DggInfo to the table stream.
inline void addDrawingLayer(std::string& m, std::string& t, const DrawingLayer& layer) {
    std::string entries;
    for (std::size_t i = 0; i < layer.pictures.size(); ++i) {
        const std::string uid(16, char(0x21 + i));
        const bool jpeg = layer.pictures[i].rfind("\xFF\xD8", 0) == 0;
        const char type = jpeg ? 5 : 6;
        const std::string blip = jpeg ? atom(odraw::kBlipJPEG, uid + "\xFF" + layer.pictures[i], 0x46A)
                                      : atom(odraw::kBlipPNG, uid + "\xFF" + layer.pictures[i], 0x6E0);
        entries += atom(odraw::kFBSE, std::string{type, type} + uid + u16le(0) +
                                          u32le(static_cast<std::uint32_t>(blip.size())) + u32le(1) +
                                          u32le(static_cast<std::uint32_t>(m.size())) + u32le(0),
                        6, 2);
        m += blip;
    }
    put32(m, 64, static_cast<std::uint32_t>(m.size())); // cbMac
    const auto pictures = static_cast<std::uint32_t>(layer.pictures.size());
    std::string dggInfo = container(odraw::kDggContainer,
                                    {atom(0xF006, u32le(3072) + u32le(2) + u32le(pictures) + u32le(1)),
                                     container(odraw::kBStoreContainer, {entries}, static_cast<std::uint16_t>(pictures))});
    for (std::size_t k = 0; k < layer.drawings.size(); ++k)
        dggInfo += std::string(1, char(k == 0 ? 0 : 1)) +
                   wordDrawing(static_cast<std::uint16_t>(k + 1), layer.drawings[k], layer.grouped && k == 0);
    if (layer.groupAnchor.size() == 4) {
        // PlcSpaMom: two character positions, then one FSPA (shape id, anchor, flags).
        put32(m, fcLcbPosition(40), static_cast<std::uint32_t>(t.size()));
        put32(m, fcLcbPosition(40) + 4, 34);
        t += u32le(0) + u32le(1) + u32le(groupShapeId(1, layer.drawings.at(0).size()));
        for (std::int32_t v : layer.groupAnchor)
            t += u32le(static_cast<std::uint32_t>(v));
        t += u16le(0);
    }
    put32(m, fcLcbPosition(50), static_cast<std::uint32_t>(t.size()));
    put32(m, fcLcbPosition(50) + 4, static_cast<std::uint32_t>(dggInfo.size()));
    t += dggInfo + layer.afterDrawings;
}

inline Built build(const Doc& d) {
    Built b;
    const std::uint32_t width = d.unicode ? 2 : 1;
    std::string& m = b.main;
    m.assign(kFcMin, '\0');
    put16(m, 0, 0xA5EC);
    put16(m, 2, d.nFib);
    put16(m, 10, d.flags);
    put32(m, 24, kFcMin);
    put16(m, 32, 14);
    put16(m, 36, d.magic);
    put16(m, 62, 22);
    put16(m, 152, kCbRgFcLcb);
    for (char c : d.text)
        m += d.unicode ? std::string{c, '\0'} : std::string(1, c);
    const std::uint32_t fcMac = static_cast<std::uint32_t>(m.size());
    put32(m, 64 + 4 * 3, static_cast<std::uint32_t>(d.text.size())); // ccpText
    put32(m, 28, fcMac);

    // The character property page: rgfc, then rgb, the CHPXs from the end backwards.
    b.chpxPage = (fcMac + 511) / 512;
    std::string page(512, '\0');
    const auto crun = static_cast<std::uint32_t>(d.runs.size());
    std::uint32_t free = 511;
    for (std::uint32_t i = 0; i < crun; ++i) {
        put32(page, 4 * i, kFcMin + width * d.runs[i].cp);
        const std::string& g = d.runs[i].grpprl;
        if (g.empty())
            continue;
        free = (free - 1 - static_cast<std::uint32_t>(g.size())) & ~1u;
        page[free] = char(g.size());
        page.replace(free + 1, g.size(), g);
        page[4 * (crun + 1) + i] = char(free / 2);
    }
    put32(page, 4 * crun, fcMac);
    page[511] = char(crun);
    m.resize(512 * b.chpxPage, '\0');
    m += page;
    put32(m, 64, static_cast<std::uint32_t>(m.size())); // cbMac

    // Table stream: the piece table, the bin table, the DOP and the main text's field table.
    std::string& t = b.table;
    t.assign(4, '\0'); // an fc of 0 means "none"
    const std::uint32_t pieceFc = d.unicode ? kFcMin : (2 * kFcMin) | 0x40000000;
    const std::string plcPcd =
        u32le(0) + u32le(static_cast<std::uint32_t>(d.text.size())) + u16le(0) + u32le(pieceFc) + u16le(0);
    t += "\x02" + u32le(static_cast<std::uint32_t>(plcPcd.size())) + plcPcd;
    put32(m, b.fcLcbPosition(33), 4);
    put32(m, b.fcLcbPosition(33) + 4, static_cast<std::uint32_t>(t.size()) - 4);
    put32(m, b.fcLcbPosition(12), static_cast<std::uint32_t>(t.size()));
    t += u32le(kFcMin) + u32le(fcMac) + u32le(b.chpxPage);
    put32(m, b.fcLcbPosition(12) + 4, 12);
    put32(m, b.fcLcbPosition(31), static_cast<std::uint32_t>(t.size()));
    t += u16le(d.dopFlags) + std::string(6, '\0');
    put32(m, b.fcLcbPosition(31) + 4, 8);
    if (!d.fields.empty()) {
        const auto fc = static_cast<std::uint32_t>(t.size());
        for (const Field& f : d.fields)
            t += u32le(f.cp);
        t += u32le(static_cast<std::uint32_t>(d.text.size()));
        b.fltPosition = static_cast<std::uint32_t>(t.size()) + 1;
        for (const Field& f : d.fields)
            t += std::string{char(f.kind), char(f.flt)};
        put32(m, b.fcLcbPosition(16), fc);
        put32(m, b.fcLcbPosition(16) + 4, static_cast<std::uint32_t>(t.size()) - fc);
    }
    if (!d.drawing.pictures.empty())
        addDrawingLayer(m, t, d.drawing);
    return b;
}

inline Built write(const std::filesystem::path& path, const Doc& d) {
    Built b = build(d);
    std::vector<std::pair<std::string, std::string>> elements{{"WordDocument", b.main}, {"1Table", b.table}};
    if (!d.data.empty())
        elements.push_back({"Data", d.data});
    for (const auto& e : d.extra)
        elements.push_back(e);
    oletest::makeFile(path, elements);
    return b;
}

// A picture record of "Data": the PICF (68 bytes), a shape showing store picture 1, and the store
// entry with its BLIP (a PNG record of the picture bytes).
inline std::string pictureRecord(const std::string& png, std::int16_t dxaGoal, std::int16_t dyaGoal,
                                 std::uint16_t mx = 1000, std::uint16_t my = 1000) {
    const std::string shape = spContainer({fsp(1025, 0xA00), fopt({{odraw::kPib, 1}})});
    const std::string blip = atom(odraw::kBlipPNG, std::string(16, '\x11') + "\xFF" + png, 0x6E0);
    const std::string entry = std::string{char(6), char(6)} + std::string(16, '\x11') + u16le(0) +
                              u32le(static_cast<std::uint32_t>(blip.size())) + u32le(1) + u32le(0) + u32le(0);
    const std::string fbse = atom(0xF007, entry + blip, 6, 2);
    std::string picf(68, '\0');
    put16(picf, 4, 68);
    put16(picf, 6, 100); // mfp.mm: a shape picture
    put16(picf, 28, static_cast<std::uint16_t>(dxaGoal));
    put16(picf, 30, static_cast<std::uint16_t>(dyaGoal));
    put16(picf, 32, mx);
    put16(picf, 34, my);
    std::string record = picf + shape + fbse;
    put32(record, 0, static_cast<std::uint32_t>(record.size()));
    return record;
}

// The text of the document read back through its own piece table (one piece, as built).
inline std::string text(const std::string& main, bool unicode, std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i)
        out += main.at(kFcMin + (unicode ? 2 : 1) * i);
    return out;
}

} // namespace wordtest
