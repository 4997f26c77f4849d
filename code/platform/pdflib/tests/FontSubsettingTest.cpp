#include <gtest/gtest.h>

#include "CffFont.h"
#include "PdfBuilder.h"
#include "TestSupport.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Document.h"

namespace {

using pdflib::Document;
using trmtest::PdfBuilder;

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::u16string wide(const std::filesystem::path& p) {
    return os::fromNativePath(p.string());
}

// A page of text in DejaVu Sans, embedded whole, as a simple WinAnsi TrueType font (/F1) and as
// an Identity-H CIDFontType2 font (/F2, the codes being glyph ids); extra objects and page
// entries come from the case.
struct Case {
    const char* name;
    std::string content;
    std::string formContent;     // a form /X1 the page may draw
    std::string pageEntries;     // for example /Annots
    std::string catalogEntries;  // for example /AcroForm
    bool appearanceUsesFont = false;
    int expectedSubsets;
    bool bigLocaOffsets = false; // head.indexToLocFormat out of range, as some font tools write it
};

// The font with head.indexToLocFormat set to 0x7F7F: viewers read any value but 0 as long offsets.
std::string withBadLocaFormat(std::string font) {
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(font[at]) << 8 | static_cast<unsigned char>(font[at + 1]));
    };
    for (std::size_t i = 0, tables = u16(4); i < tables; ++i) {
        const std::size_t record = 12 + 16 * i;
        if (font.compare(record, 4, "head") != 0)
            continue;
        const std::size_t head = u16(record + 8) << 16 | u16(record + 10);
        if (u16(head + 50) != 1)
            return {}; // DejaVu Sans has long offsets
        font[head + 50] = font[head + 51] = '\x7F';
        return font;
    }
    return {};
}

class FontSubsetting : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kFontFile))
            GTEST_SKIP() << kFontFile << " is not installed (fonts-dejavu-core)";
        font = trmtest::readFile(kFontFile);
    }

    std::filesystem::path make(const Case& c) {
        PdfBuilder b;
        const std::string program = c.bigLocaOffsets ? withBadLocaFormat(font) : font;
        EXPECT_FALSE(program.empty());
        const int file = b.addStream("/Length1 " + std::to_string(program.size()), program);
        const int descriptor = b.add("<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 "
                                     "1793 1232] /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 700 /StemV 80 "
                                     "/FontFile2 " + trmtest::ref(file) + " >>");
        const int simple = b.add("<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar "
                                 "126 /Widths [" + widths() + "] "
                                 "/Encoding /WinAnsiEncoding /FontDescriptor " + trmtest::ref(descriptor) + " >>");
        const int cid = b.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDSystemInfo << "
                              "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 600 /CIDToGIDMap "
                              "/Identity /FontDescriptor " + trmtest::ref(descriptor) + " >>");
        const int composite = b.add("<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H "
                                    "/DescendantFonts [" + trmtest::ref(cid) + "] >>");
        const std::string fonts =
            "/Font << /F1 " + trmtest::ref(simple) + " /F2 " + trmtest::ref(composite) + " >>";
        std::string xobjects;
        if (!c.formContent.empty()) {
            const int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Resources << " + fonts +
                                             " >>",
                                         c.formContent);
            xobjects = " /XObject << /X1 " + trmtest::ref(form) + " >>";
        }
        std::string pageEntries = c.pageEntries;
        if (c.appearanceUsesFont) {
            const int appearance = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 100 20] /Resources << " +
                                                   fonts + " >>",
                                               "BT /F1 12 Tf 2 5 Td (Zz) Tj ET");
            const int annotation = b.add("<< /Type /Annot /Subtype /FreeText /Rect [10 10 110 30] /DA (/F1 12 Tf) "
                                         "/AP << /N " + trmtest::ref(appearance) + " >> >>");
            pageEntries += " /Annots [" + trmtest::ref(annotation) + "]";
        }
        std::string catalog = c.catalogEntries;
        if (catalog == "form")
            catalog = "/AcroForm << /Fields [] /DR << " + fonts + " >> /DA (/F1 0 Tf 0 g) >>";
        b.addPage("<< " + fonts + xobjects + " >>", c.content, pageEntries);
        trmtest::writeFile(dir / (std::string(c.name) + ".pdf"), b.build(catalog));
        return dir / (std::string(c.name) + ".pdf");
    }

    // The page drawn by an independent reader, as grey pixels.
    std::string rendered(const std::filesystem::path& pdf) {
        const std::filesystem::path prefix = dir / (pdf.stem().string() + "-r");
        trmtest::run({"pdftoppm", "-r", "60", "-gray", "-singlefile", pdf.string(), prefix.string()});
        return trmtest::readFile(prefix.string() + ".pgm");
    }

    static std::string widths(int count = 95) {
        std::string w;
        for (int i = 0; i < count; ++i)
            w += "600 ";
        return w;
    }

    std::string font;
    trmtest::TempDir dir;
};

TEST_F(FontSubsetting, KeepsWhatTheTextShowsAndLeavesFontsUsedElsewhereWhole) {
    const std::string text = "BT /F1 24 Tf 20 200 Td (Hello, World! \\(ok\\)) Tj 0 -40 Td [(Ke) -200 (rn)] TJ ET "
                             "BT /F2 24 Tf 20 100 Td <002B0048004F004F0052> Tj ET";
    const Case cases[] = {
        {"plain", text, {}, {}, {}, false, 1},
        // The form shows text in the font the page set before drawing it.
        {"form", "BT /F1 24 Tf ET /X1 Do", "BT 20 250 Td (Qx) Tj /F2 20 Tf <0030> Tj ET", {}, {}, false, 1},
        // Saved and restored fonts: the text after Q is in /F1 again.
        {"state", "BT /F1 24 Tf ET q BT /F2 24 Tf ET Q BT 20 20 Td (Jy) Tj ET", {}, {}, {}, false, 1},
        {"appearance", text, {}, {}, {}, true, 0},
        {"field defaults", text, {}, {}, "form", false, 0},
        // A bad hex string: what follows it cannot be told, so nothing is subset.
        {"unreadable", text + " BT /F1 12 Tf <zz> Tj (Wq) Tj ET", {}, {}, {}, false, 0},
        // HarfBuzz finds no outlines where viewers find them all: a subset would draw nothing.
        {"loca format", text, {}, {}, {}, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path original = make(c);
        const std::filesystem::path output = dir / (std::string(c.name) + "-out.pdf");
        {
            auto document = Document::open(wide(original));
            EXPECT_EQ(document->subsetEmbeddedFonts(), c.expectedSubsets);
            document->save(wide(output), {});
        }
        // The unreadable case's content draws qpdf's warning in both.
        EXPECT_EQ(trmtest::run({"qpdf", "--check", output.string()}).exitCode,
                  trmtest::run({"qpdf", "--check", original.string()}).exitCode);
        EXPECT_TRUE(rendered(output) == rendered(original)) << "the page is drawn differently";
        const auto before = std::filesystem::file_size(original), after = std::filesystem::file_size(output);
        if (c.expectedSubsets > 0)
            EXPECT_LT(after * 10, before) << "the whole font is still there";
        else
            EXPECT_GT(after * 2, before) << "the font was cut down";
        EXPECT_NE(trmtest::run({"pdffonts", output.string()}).output.find("DejaVuSans"), std::string::npos);
    }
}

// The same text in CFF programs made from DejaVu Sans: CID-keyed and name-keyed bare CFF
// (FontFile3 /CIDFontType0C, /Type1C) and an OpenType font with CFF outlines (/OpenType), under
// CIDFontType0 and Type1 fonts. Codes find their glyphs through the CFF charset (CIDs), the
// font's encoding and names, or the program's own encoding; where that cannot be told the
// program stays whole.
TEST_F(FontSubsetting, CffProgramsKeepWhatTheTextShows) {
    const trmtest::CffFont cff = trmtest::makeCffFont(font);
    ASSERT_FALSE(cff.bare.empty());
    // DejaVu Sans: glyph = character - 29 for ASCII letters and signs.
    auto cids = [](const std::string& text, bool keyed) {
        std::string hex = "<";
        for (unsigned char c : text) {
            char code[8];
            const std::uint32_t glyph = c - 29u;
            std::snprintf(code, sizeof code, "%04X", keyed ? trmtest::CffFont::cidOf(glyph) : glyph);
            hex += code;
        }
        return hex + ">";
    };
    struct CffCase {
        const char* name;
        const std::string* program;
        const char* fileType; // FontFile3 /Subtype
        const char* fontType; // "CID" for a Type0 font over a CIDFontType0, else the simple font's encoding
        int flags;
        std::string content;
        bool cidSet;          // the descriptor lists the glyphs present
        int expectedSubsets;
        const char* pdffontsType;
    } cases[] = {
        {"cid-keyed", &cff.cidKeyed, "CIDFontType0C", "CID", 32,
         "BT /F1 24 Tf 20 200 Td " + cids("Hello, World!", true) + " Tj ET", false, 1, "CID Type 0C"},
        {"opentype cid", &cff.openType, "OpenType", "CID", 32,
         "BT /F1 24 Tf 20 200 Td " + cids("Hello, World!", false) + " Tj ET", false, 1, "CID Type 0C"},
        {"winansi", &cff.bare, "Type1C", "/WinAnsiEncoding", 32,
         "BT /F1 24 Tf 20 200 Td (Hello, World! 'quoted') Tj ET", false, 1, "Type 1C"},
        {"differences", &cff.bare, "Type1C",
         "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [200 /eacute /Egrave] >>", 32,
         "BT /F1 24 Tf 20 200 Td (Caf\\310 \\311t) Tj ET", false, 1, "Type 1C"},
        {"built-in", &cff.bare, "Type1C", "", 4, "BT /F1 24 Tf 20 200 Td (Hello, World!) Tj ET", false, 1, "Type 1C"},
        {"opentype simple", &cff.openType, "OpenType", "/WinAnsiEncoding", 32,
         "BT /F1 24 Tf 20 200 Td (Hello, World!) Tj ET", false, 1, "Type 1C"},
        // A code past ASCII that only WinAnsiEncoding names: not among the names known here.
        {"upper half", &cff.bare, "Type1C", "/WinAnsiEncoding", 32, "BT /F1 24 Tf 20 200 Td (Caf\\351) Tj ET", false,
         0, "Type 1C"},
        {"cidset", &cff.cidKeyed, "CIDFontType0C", "CID", 32,
         "BT /F1 24 Tf 20 200 Td " + cids("Hello", true) + " Tj ET", true, 0, "CID Type 0C"},
    };
    PdfBuilder blank;
    blank.addPage("<< >>", "");
    trmtest::writeFile(dir / "blank.pdf", blank.build());
    for (const CffCase& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        const int file = b.addStream(std::string("/Subtype /") + c.fileType, *c.program);
        const std::string cidSet = c.cidSet ? " /CIDSet " + trmtest::ref(b.addStream("", std::string(1024, '\xFF'))) : "";
        const int descriptor = b.add("<< /Type /FontDescriptor /FontName /DejaVuSans /Flags " + std::to_string(c.flags) +
                                     " /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 /Ascent 928 /Descent -236 "
                                     "/CapHeight 700 /StemV 80 /FontFile3 " + trmtest::ref(file) + cidSet + " >>");
        std::string fontObject;
        if (std::string(c.fontType) == "CID") {
            const int cid = b.add("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /DejaVuSans /CIDSystemInfo << "
                                  "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 600 "
                                  "/FontDescriptor " + trmtest::ref(descriptor) + " >>");
            fontObject = "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H "
                         "/DescendantFonts [" + trmtest::ref(cid) + "] >>";
        } else {
            fontObject = "<< /Type /Font /Subtype /Type1 /BaseFont /DejaVuSans /FirstChar 0 /LastChar 255 /Widths [" +
                         widths(256) + "] " +
                         (c.fontType[0] ? std::string("/Encoding ") + c.fontType + " " : std::string()) +
                         "/FontDescriptor " + trmtest::ref(descriptor) + " >>";
        }
        const int f1 = b.add(fontObject);
        b.addPage("<< /Font << /F1 " + trmtest::ref(f1) + " >> >>", c.content);
        const std::filesystem::path original = dir / (std::string(c.name) + ".pdf");
        trmtest::writeFile(original, b.build());
        const std::filesystem::path output = dir / (std::string(c.name) + "-out.pdf");
        {
            auto document = Document::open(wide(original));
            EXPECT_EQ(document->subsetEmbeddedFonts(), c.expectedSubsets);
            document->save(wide(output), {});
        }
        EXPECT_EQ(trmtest::run({"qpdf", "--check", output.string()}).exitCode, 0);
        EXPECT_EQ(rendered(output), rendered(original));
        EXPECT_NE(rendered(original), rendered(dir / "blank.pdf")) << "the text is drawn";
        const std::string fonts = trmtest::run({"pdffonts", output.string()}).output;
        EXPECT_NE(fonts.find(c.pdffontsType), std::string::npos) << fonts;
        const auto before = std::filesystem::file_size(original), after = std::filesystem::file_size(output);
        // The fixture's programs are stored uncompressed, and saving compresses them.
        if (c.expectedSubsets > 0)
            EXPECT_LT(after * 20, before) << "the whole font is still there";
        else
            EXPECT_GT(after * 4, before) << "the font was cut down";
    }
}

} // namespace
