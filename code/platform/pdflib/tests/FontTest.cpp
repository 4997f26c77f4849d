/*
 * Builds small PDFs in memory, opens them through the library and compares the fonts a page
 * reports with a hand-written list. Each test assembles objects with PdfBuilder, passes the bytes
 * to the fixture, which writes them to a temporary file and opens it, and then reads the page's
 * fonts. The font programs are dummy bytes such as "cff", so these tests cover how fonts are found
 * and described, not how glyphs are read.
 */
#include "platform/pdflib/Font.h"

#include <gtest/gtest.h>

#include "PdfBuilder.h"
#include "TestSupport.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Page.h"

namespace {

using trmtest::PdfBuilder;
using trmtest::ref;

// Plain copy of what a font reports; the defaulted equality lets whole vectors be compared, so
// order and duplicates count too.
struct Listed {
    std::string name, subtype, encoding;
    bool embedded;
    bool operator==(const Listed&) const = default;
};

std::vector<Listed> listed(const pdflib::Page& page) {
    std::vector<Listed> out;
    for (const pdflib::Font& f : page.fonts())
        out.push_back({f.name(), f.subtype(), f.encodingName(), f.isEmbedded()});
    return out;
}

class PdfFonts : public ::testing::Test {
protected:
    // Reuses one file name, so a second call within a test overwrites the first PDF.
    std::unique_ptr<pdflib::Document> open(const std::string& pdf) {
        trmtest::writeFile(dir / "f.pdf", pdf);
        return pdflib::Document::open(os::fromNativePath((dir / "f.pdf").string()));
    }
    trmtest::TempDir dir;
};

TEST_F(PdfFonts, PageListsEachFontOnceFromItsResourcesFormsPatternsAndAppearances) {
    PdfBuilder b;
    const int file3 = b.addStream("/Subtype /Type1C", "cff");
    const int type1 = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Minion /Encoding /WinAnsiEncoding "
                            "/FontDescriptor << /FontFile3 " + ref(file3) + " >> >>");
    const int helvetica = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // A form that draws itself names the shared font again and one of its own.
    const int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /Font << /A " +
                                     ref(type1) + " /B " + ref(helvetica) + " >> /XObject << /Self 4 0 R >> >>",
                                 "");
    // The form's dictionary had to name its own number, 4 0 R, before addStream returned it.
    // Adding an object earlier shifts the numbers and stops the test here.
    ASSERT_EQ(form, 4);
    // This Type3 font has no BaseFont, so the expected name "Glyphs" comes from /Name; it counts
    // as embedded without any font file.
    const int pattern = b.addStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 "
                                    "/Resources << /Font << /T << /Subtype /Type3 /Name /Glyphs >> >> >>",
                                    "");
    const int ttf = b.addStream("/Length1 3", "ttf");
    const int cid = b.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Song /FontDescriptor << /FontFile2 " +
                          ref(ttf) + " >> >>");
    const int type0 = b.add("<< /Type /Font /Subtype /Type0 /BaseFont /Song /Encoding /Identity-H "
                            "/DescendantFonts [" + ref(cid) + "] >>");
    const int selfish = b.add("<< /Type /Font /Subtype /Type0 /BaseFont /Loop /DescendantFonts [9 0 R] >>");
    ASSERT_EQ(selfish, 9);
    // The encoding is a dictionary without /BaseEncoding, so the expected encoding name is empty.
    const int appearance = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /Font << "
                                       "/Z << /Subtype /TrueType /BaseFont /Arial /Encoding << /Differences [] >> >> "
                                       ">> >>",
                                       "");
    // /N maps the state /On to the stream instead of being the stream, so Arial is found only by
    // looking inside the states.
    b.addPage("<< /Font << /F1 " + ref(type1) + " /F2 " + ref(type0) + " /F3 " + ref(selfish) +
                  " >> /XObject << /Fm " + ref(form) + " >> /Pattern << /P " + ref(pattern) + " >> >>",
              "",
              "/Annots [<< /Subtype /Widget /Rect [0 0 1 1] /AP << /N << /On " + ref(appearance) + " >> >> >>]");
    auto document = open(b.build());

    // The page's own fonts come first, then those of the form, pattern and annotation; Minion,
    // named by both page and form, appears once.
    const std::vector<Listed> expected = {
        {"ABCDEF+Minion", "Type1", "WinAnsiEncoding", true},
        {"Song", "Type0", "Identity-H", true}, // embedded through its descendant
        {"Loop", "Type0", "", false},          // names itself as its descendant
        {"Helvetica", "Type1", "", false},
        {"Glyphs", "Type3", "", true},
        {"Arial", "TrueType", "", false},
    };
    EXPECT_EQ(listed(document->page(0)), expected);

    const std::vector<pdflib::Font> fonts = document->page(0).fonts();
    ASSERT_TRUE(fonts[1].descendant());
    EXPECT_EQ(fonts[1].descendant()->subtype(), "CIDFontType2");
    EXPECT_FALSE(fonts[2].descendant());
    EXPECT_FALSE(fonts[1].descendant()->descendant()); // a CIDFont is no Type0 font
}

TEST_F(PdfFonts, PageWithoutFontsListsNone) {
    PdfBuilder b;
    // /Font is a number where a dictionary belongs, and must yield an empty list rather than an
    // error.
    b.addPage("<< /Font 7 >>", "0 0 m 1 1 l S");
    auto document = open(b.build());
    EXPECT_TRUE(document->page(0).fonts().empty());
}

} // namespace
