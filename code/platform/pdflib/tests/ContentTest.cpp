/*
 * Writes small PDF files, walks their page content through Document and PageContent, and compares
 * the resulting element tree with a short text picture. Streams are added before the page, whose
 * resources name them by the number addStream returned or, where the references are written by
 * hand, by numbers counted from 1. The fixture keeps the document and the content in members, so a
 * list returned by open() stays usable after the call. The last test goes the other way: it edits
 * containers, writes them back into their streams and reads the saved file again.
 */
#include <gtest/gtest.h>

#include "PdfBuilder.h"
#include "TestSupport.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Page.h"
#include "platform/pdflib/PageContent.h"

namespace {

using pdflib::Element;
using pdflib::ElementType;
using pdflib::Matrix;
using trmtest::PdfBuilder;
using trmtest::ref;

std::u16string wide(const std::filesystem::path& p) {
    return os::fromNativePath(p.string());
}

// Two pixels of one byte each, so the two-byte data "ab" used with it fills the image exactly.
const char* const kImage =
    "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8";

// The directory is declared first and so destroyed last, after the content and the document read
// from a file in it.
class PdfContent : public ::testing::Test {
protected:
    // Opens the built file and reads page 1's content.
    const pdflib::Content& open(PdfBuilder& b, const std::string& name = "c.pdf") {
        // The returned reference belongs to the content member, so a second call in the same test
        // ends the list from the first.
        trmtest::writeFile(dir / name, b.build());
        document = pdflib::Document::open(wide(dir / name));
        content = document->page(0).content();
        return content->content();
    }
    // A one-line picture of a list: element types, with containers' and forms' children.
    static std::string shape(const pdflib::Content& list) {
        std::string s;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Element& e = list.at(i);
            switch (e.type()) {
            case ElementType::Image:
                s += e.image().isXObject() ? "I" : "i";
                break;
            case ElementType::Form:
                s += "F(" + shape(e.content()) + ")";
                break;
            case ElementType::XObject:
                s += "X(" + shape(e.content()) + ")";
                break;
            case ElementType::Container:
                s += e.tag() + "(" + shape(e.content()) + ")";
                break;
            }
        }
        return s;
    }

    trmtest::TempDir dir;
    std::unique_ptr<pdflib::Document> document;
    std::unique_ptr<pdflib::PageContent> content;
};

// Checks the matrix in force at each placement, with saves, restores and a form in between.
TEST_F(PdfContent, MatricesFollowSavesRestoresAndForms) {
    PdfBuilder b;
    const int image = b.addStream(kImage, "ab");
    const int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Matrix [1 0 0 1 5 0]",
                                 "q 3 0 0 3 0 0 cm /Im1 Do Q"); // no resources: the page's
    b.addPage(
        "<< /XObject << /Im1 " + ref(image) + " /Fm1 " + ref(form) + " >> >>",
        "q 2 0 0 2 10 10 cm /Im1 Do q 0 1 -1 0 0 0 cm /Fm1 Do Q Q /Im1 Do Q Q Q 1 0 0 1 7 7 cm /Im1 Do");
    const pdflib::Content& list = open(b);
    // The first image and the form are drawn inside saves, the third element after both are
    // restored. Three more Q follow with nothing left to restore, and the last image shows that a
    // later cm still works from the identity.
    ASSERT_EQ(shape(list), "IF(I)II");
    EXPECT_EQ(list.at(0).matrix(), (Matrix{2, 0, 0, 2, 10, 10}));
    // The form: its /Matrix, then the rotation, then the scale.
    EXPECT_EQ(list.at(1).matrix(),
              (Matrix{1, 0, 0, 1, 5, 0} * Matrix{0, 1, -1, 0, 0, 0} * Matrix{2, 0, 0, 2, 10, 10}));
    // Inside a form the matrix starts afresh: just the form's own scale by 3 shows here, while the
    // placement and /Matrix are on the form element.
    EXPECT_EQ(list.at(1).content().at(0).matrix(), (Matrix{3, 0, 0, 3, 0, 0}));
    EXPECT_EQ(list.at(2).matrix(), Matrix::identity()) << "restores past the saves change nothing";
    EXPECT_EQ(list.at(3).matrix(), (Matrix{1, 0, 0, 1, 7, 7}));
    EXPECT_TRUE(list.at(1).xobject().sameObject(document->page(0).resources().get("XObject").get("Fm1")));
}

TEST_F(PdfContent, FormsThatDrawThemselvesAreWalkedOnceAndNestingIsCapped) {
    PdfBuilder b;
    // Objects 1 and 2 draw each other; 3 draws itself.
    b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /B 2 0 R >> >>",
                "/B Do");
    b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /A 1 0 R >> >>",
                "/A Do");
    b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /S 3 0 R >> >>",
                "/S Do /S Do");
    b.addPage("<< /XObject << /A 1 0 R /S 3 0 R >> >>", "/A Do /S Do");
    // A form met again on its own path is still listed but not entered. So A holds B, which holds
    // an empty A, and S holds two empty S, one for each time it draws itself.
    EXPECT_EQ(shape(open(b)), "F(F(F()))F(F()F())");

    // A chain of different forms, so the rule against re-entering a form does not stop it and the
    // nesting limit has to. The last form names itself as /N but draws nothing, which keeps the
    // chain free of a loop.
    PdfBuilder deep;
    const int levels = static_cast<int>(pdflib::kMaxFormNesting) + 5;
    for (int i = 1; i <= levels; ++i)
        deep.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /N " +
                           ref(std::min(i + 1, levels)) + " >> >>",
                       i < levels ? "/N Do" : "");
    deep.addPage("<< /XObject << /N 1 0 R >> >>", "/N Do");
    try {
        // Both calls are inside the try, so the limit may be reported while opening the content or
        // while going down into it.
        shape(open(deep, "deep.pdf"));
        FAIL() << "no limit";
    } catch (const pdflib::Error& e) {
        EXPECT_EQ(e.code(), pdflib::kErrorLimit);
    }
}

TEST_F(PdfContent, ElementsPerPageAreCapped) {
    // Eight levels of sixteen placements each: 16^8 elements if nothing stopped the walk.
    PdfBuilder b;
    std::string sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen += "/N Do ";
    // The page and the first seven forms draw sixteen times each, which makes the eight levels;
    // the eighth form is empty. No form repeats on its own path and the nesting is shallow,
    // leaving the element count as the thing that grows.
    for (int i = 1; i <= 8; ++i)
        b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /N " +
                        ref(i + 1) + " >> >>",
                    i < 8 ? sixteen : "");
    b.addPage("<< /XObject << /N 1 0 R >> >>", sixteen);
    EXPECT_THROW(shape(open(b)), pdflib::Error);
}

// Covers both ways to give properties: /MC0 is looked up in the page's /Properties, while Span
// carries its dictionary in the content.
TEST_F(PdfContent, MarkedContentContainersNestAndResolveTheirProperties) {
    PdfBuilder b;
    const int image = b.addStream(kImage, "ab");
    b.addPage("<< /XObject << /Im1 " + ref(image) +
                  " >> /Properties << /MC0 << /Type /OCG /Name (Layer) >> >> >>",
              "/OC /MC0 BDC /Span << /MCID 3 /Alt (x) >> BDC /Im1 Do EMC EMC EMC /Artifact BMC /Im1 Do EMC "
              "/PlacedPDF /Missing BDC");
    const pdflib::Content& list = open(b);
    // The third EMC in a row has no container to close and changes nothing. PlacedPDF is still
    // open when the content ends and is listed all the same, without children.
    ASSERT_EQ(shape(list), "OC(Span(I))Artifact(I)PlacedPDF()");
    EXPECT_EQ(list.at(0).properties().get("Name").textValue(), "Layer");
    EXPECT_EQ(list.at(0).content().at(0).properties().get("MCID").integerValue(), 3);
    EXPECT_TRUE(list.at(1).properties().isNull()) << "BMC has no properties";
    EXPECT_TRUE(list.at(2).properties().isNull()) << "a name with no resource";
    EXPECT_EQ(list.at(0).matrix(), Matrix::identity());
}

// An XObject that is neither image nor form still has its content walked with its own resources,
// and /Gone, which no resource names, produces no element.
TEST_F(PdfContent, OtherXObjectsAndInlineImages) {
    PdfBuilder b;
    const int image = b.addStream(kImage, "ab");
    const int ps = b.addStream(
        "/Type /XObject /Subtype /PS /Resources << /XObject << /Im1 " + ref(image) + " >> >>", "/Im1 Do");
    b.addPage("<< /XObject << /P " + ref(ps) + " >> >>",
              "2 0 0 2 0 0 cm /P Do BI /W 2 /H 2 /BPC 8 /CS /G /F /AHx ID 00FF7F01> EI /Gone Do "
              "BI /W 4 /H 1 /BPC 8 /CS /G ID x EI  EI"); // unfiltered: taken by its length, "EI" and all
    const pdflib::Content& list = open(b);
    ASSERT_EQ(shape(list), "X(I)ii");
    // Width 4, height 1 and 8 bits of one gray component make 4 bytes, so the samples are "x EI"
    // and the image ends at the later EI.
    EXPECT_EQ(list.at(2).image().samples(), "x EI");
    EXPECT_EQ(list.at(0).matrix(), (Matrix{2, 0, 0, 2, 0, 0}));
    const pdflib::Image inlineImage = list.at(1).image();
    EXPECT_FALSE(inlineImage.isXObject());
    EXPECT_EQ(inlineImage.object().get("W").integerValue(), 2) << "as written";
    // object() keeps the short keys of the content, while dictionary() gives the full names, here
    // /Width for /W and ASCIIHexDecode for /AHx.
    EXPECT_EQ(inlineImage.dictionary().get("Width").integerValue(), 2);
    EXPECT_EQ(inlineImage.dictionary().get("Filter").nameValue(), "ASCIIHexDecode");
    EXPECT_EQ(inlineImage.colorSpace().family(), "DeviceGray");
    // Eight hex digits decode to the four bytes of a 2 by 2 gray image. The length is passed
    // because the first byte is zero and would end a plain literal.
    EXPECT_EQ(inlineImage.samples(), std::string("\x00\xFF\x7F\x01", 4));
    EXPECT_EQ(list.at(1).matrix(), (Matrix{2, 0, 0, 2, 0, 0}));
}

TEST_F(PdfContent, UnreadableContentKeepsWhatCameBefore) {
    PdfBuilder b;
    const int image = b.addStream(kImage, "ab");
    b.addPage("<< /XObject << /Im1 " + ref(image) + " >> >>",
              "/Im1 Do 1 2 3 cm /Im1 Do BT (unterminated /Im1 Do ET /Im1 Do");
    const pdflib::Content& list = open(b);
    // The unclosed parenthesis turns the remaining content, two image operators included, into
    // string data, so just the two images before it are found.
    EXPECT_EQ(shape(list), "II") << "a cm with too few operands is passed over; the string runs to the end";
    EXPECT_EQ(list.at(1).matrix(), Matrix::identity());
}

// One page with two content streams and a form, so a change has to reach the right one of three
// streams.
TEST_F(PdfContent, ChangedContainersAreWrittenBackIntoTheirOwnStreams) {
    PdfBuilder b;
    const int form =
        b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "/PlacedPDF << /X 1 >> BDC 0 0 m EMC");
    const int untouched = b.addStream("", "% second stream, left alone\n/Artifact BMC EMC");
    b.addPage("<< /XObject << /Fm1 " + ref(form) + " >> /Properties << /P0 << /Y 2 >> >> >>",
              "q /PlacedGraphic /P0 BDC 1 0 0 1 0 0 cm EMC /Fm1 Do Q",
              "/Contents [4 0 R " + ref(untouched) + "]");
    // The builder gives the page's own stream number 4, two past the last one added. The search
    // text has no bracket and therefore misses the array. Removing the entry shortens the file, so
    // the positions in its cross-reference table no longer fit and opening has to repair it.
    std::string bytes = b.build();
    // The page's /Contents given above replaces the builder's single stream.
    bytes.replace(bytes.find("/Contents " + ref(untouched + 2)), ("/Contents " + ref(untouched + 2)).size(),
                  "");
    trmtest::writeFile(dir / "w.pdf", bytes);
    document = pdflib::Document::open(wide(dir / "w.pdf"));
    {
        auto page = document->page(0).content();
        const pdflib::Content& list = page->content();
        ASSERT_EQ(shape(list), "PlacedGraphic()F(PlacedPDF())Artifact()");
        EXPECT_FALSE(page->changed());
        // Elements are handles: setting the tag on this copy changes the page's content, as
        // changed() shows below.
        Element placed = list.at(0);
        placed.setTag("trmaR");
        // Without properties the container has to be written with BMC instead of BDC, which the
        // expected first stream shows.
        placed.removeProperties();
        Element inForm = list.at(1).content().at(0);
        inForm.setTag("trmaR");
        EXPECT_TRUE(page->changed());
        EXPECT_EQ(placed.tag(), "trmaR");
        EXPECT_TRUE(placed.properties().isNull());
        // Puts the edits into the document's streams in memory; the file changes with the save
        // further down.
        page->writeBack();
        EXPECT_FALSE(page->changed());
    }
    // Only the operands and operator that open the container differ; the text around them is kept
    // as it was.
    EXPECT_EQ(document->page(0).dictionary().get("Contents").at(0).decodedData(1000),
              "q /trmaR BMC 1 0 0 1 0 0 cm EMC /Fm1 Do Q");
    // Comment and line end survive, which they would not if the stream were written anew from its
    // tokens.
    EXPECT_EQ(document->page(0).dictionary().get("Contents").at(1).decodedData(1000),
              "% second stream, left alone\n/Artifact BMC EMC");
    EXPECT_EQ(document->page(0).resources().get("XObject").get("Fm1").decodedData(1000),
              "/trmaR << /X 1 >> BDC 0 0 m EMC");
    // Reads the saved file with a fresh document, so the result cannot come from objects the first
    // one still holds.
    document->save(wide(dir / "out.pdf"), {});
    auto again = pdflib::Document::open(wide(dir / "out.pdf"));
    auto page = again->page(0).content();
    EXPECT_EQ(shape(page->content()), "trmaR()F(trmaR())Artifact()");
    EXPECT_EQ(page->content().at(1).content().at(0).properties().get("X").integerValue(), 1);
}

} // namespace
