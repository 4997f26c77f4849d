/*
 * Checks the shared walk with a subclass that writes what it meets into a trace string, so order,
 * nesting and skipped parts can be compared as text. PDFEstimator serves as a second subclass
 * where bytes or the document's work limits matter. Documents are built and opened through the
 * fixture, and the last test follows placed content from matching through retagging to the page
 * content written back.
 */
#include <gtest/gtest.h>

#include "PdfBuilder.h"
#include "TestSupport.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Content.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Page.h"
#include "platform/pdflib/PageContent.h"
#include "qvpdf/walk/PDFEstimator.h"
#include "qvpdf/walk/PlacedContentMatcher.h"

namespace {

using trmtest::PdfBuilder;
using trmtest::ref;

std::u16string wide(const std::filesystem::path& p) {
    return os::fromNativePath(p.string());
}

std::string imageEntries(int width, int height) {
    return "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
           std::to_string(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
}

// Records what the walk meets: "I<width>" per image, "(" and ")" around nesting, "P" per page.
class RecordingWalker : public PDFImageParser {
public:
    std::string trace;
    int failAtWidth = -1; // throws a library error at the image of this width
    int skipPage = -1;
    int placedChanged = 0; // containers it retagged

protected:
    bool beginPage(const pdflib::Page& page) override {
        trace += "P";
        // The mark is written before the answer, so a skipped page still shows as P.
        return page.index() != skipPage;
    }
    void pushState(const pdflib::Element&) override { trace += "("; }
    void popState() override { trace += ")"; }
    bool onImage(pdflib::Document&, pdflib::Element& image) override {
        const int width = image.image().attributes().width;
        if (width == failAtWidth)
            throw pdflib::Error(pdflib::kErrorDamaged, "image unreadable");
        trace += "I" + std::to_string(width);
        return false;
    }
    bool onContainer(pdflib::Document&, pdflib::Element& container) override {
        if (!PlacedContentMatcher(container).matches())
            return false;
        // The new tag and the removed property list would each stop matches from answering true
        // again. Returning true makes the walk write the page back.
        container.setTag(std::string(PlacedContentMatcher::kReplacementTag));
        container.removeProperties();
        ++placedChanged;
        return true;
    }
};

class PDFWalk : public ::testing::Test {
protected:
    std::unique_ptr<pdflib::Document> open(PdfBuilder& b) {
        trmtest::writeFile(dir / "w.pdf", b.build());
        return pdflib::Document::open(wide(dir / "w.pdf"));
    }
    trmtest::TempDir dir;
};

TEST_F(PDFWalk, PagesFormsContainersAndXObjectsInOrder) {
    PdfBuilder b;
    const int i1 = b.addStream(imageEntries(1, 1), "abc");
    const int i2 = b.addStream(imageEntries(2, 1), "abcdef");
    const int form = b.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /A " + ref(i1) + " >> >>",
        "/A Do");
    // This XObject is not a form, yet the walk descends into it as well; the last (I2) of page one
    // comes from here.
    const int ps = b.addStream(
        "/Type /XObject /Subtype /PS /Resources << /XObject << /B " + ref(i2) + " >> >>", "/B Do");
    const std::string resources =
        "<< /XObject << /A " + ref(i1) + " /B " + ref(i2) + " /F " + ref(form) + " /S " + ref(ps) + " >> >>";
    b.addPage(resources, "/F Do /Span BMC /B Do EMC /F Do /S Do");
    b.addPage(resources, "/A Do");
    b.addPage(resources, "/B Do");
    auto document = open(b);

    RecordingWalker walker;
    walker.skipPage = 1;
    EXPECT_EQ(walker.walk(*document), PDFImageParser::kDone);
    // Page one gives (I1) for the form, (I2) for the marked content, (I1) for the form again and
    // (I2) for the PS object. Page two leaves just its P, and page three draws its image without
    // nesting.
    EXPECT_EQ(walker.trace, "P(I1)(I2)(I1)(I2)PPI2") << "the second page is skipped";

    PDFEstimator estimator;
    EXPECT_EQ(estimator.walk(*document), PDFImageParser::kDone);
    // The images hold 3 and 6 stored bytes. Page one adds 18, page two 3 and page three 6, 27 in
    // all, since the estimator does not skip the second page.
    EXPECT_EQ(estimator.imageBytes(), 3u + 6 + 3 + 6 + 3 + 6) << "each placement counts";
}

TEST_F(PDFWalk, ALibraryErrorSkipsTheRestOfItsListOnly) {
    PdfBuilder b;
    const int i1 = b.addStream(imageEntries(1, 1), "abc");
    const int i2 = b.addStream(imageEntries(2, 1), "abcdef");
    const int i3 = b.addStream(imageEntries(3, 1), "abcdefghi");
    const std::string images = "/A " + ref(i1) + " /B " + ref(i2) + " /C " + ref(i3);
    const int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << " +
                                     images + " >> >>",
                                 "/A Do /B Do /C Do");
    const std::string resources = "<< /XObject << " + images + " /F " + ref(form) + " >> >>";
    b.addPage(resources, "/F Do /C Do");
    b.addPage(resources, "/A Do");
    auto document = open(b);
    RecordingWalker walker;
    walker.failAtWidth = 2;
    EXPECT_EQ(walker.walk(*document), PDFImageParser::kLibraryError);
    // The closing parenthesis shows that the form's state was popped although its list broke off
    // at the second image.
    EXPECT_EQ(walker.trace, "P(I1)I3")
        << "the form's third image is skipped, the page's image is met, page 2 is not";
    EXPECT_EQ(walker.libraryErrorCode(), pdflib::kErrorDamaged);
    EXPECT_EQ(walker.libraryErrorText(), "image unreadable");
}

TEST_F(PDFWalk, OneBudgetBoundsAllWalksOfADocument) {
    // Each form draws the next twice: 4094 placements on the page, and about as many operators
    // replayed, from 135 bytes of content.
    PdfBuilder b;
    int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "0 0 m 1 1 l S");
    // Each round wraps the previous form in one that draws it twice. The page draws the outermost
    // twice, so the placements are 2 + 4 + ... + 2048 = 4094.
    for (int level = 0; level < 10; ++level)
        form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /F " +
                               ref(form) + " >> >>",
                           "/F Do /F Do");
    b.addPage("<< /XObject << /F " + ref(form) + " >> >>", "/F Do /F Do");
    const std::string pdf = b.build();
    struct Case {
        const char* what;
        pdflib::WorkLimits limits;
        // How many of the two walks finish before the budget runs out.
        int walksThrough;
    } cases[] = {
        {"placements for one walk", {5000, 1 << 20}, 1},
        {"placements for less than a walk", {4000, 1 << 20}, 0},
        {"content for one walk", {1 << 20, 6000}, 1},
        {"content for less than a walk", {1 << 20, 4000}, 0},
    };
    // 5000 placements cover the first walk's 4094 and leave 906, too few for a second; 4000 run
    // out within the first. The content limits of 6000 and 4000 split the walks in the same way.
    for (const Case& c : cases) {
        trmtest::writeFile(dir / "w.pdf", pdf);
        // The document is opened anew for each case, because what a walk uses up stays charged to
        // it.
        auto document = pdflib::Document::open(wide(dir / "w.pdf"));
        document->setWorkLimits(c.limits);
        for (int walk = 0; walk < 2; ++walk) {
            // A new estimator for each walk, so a failure in the second can come only from what
            // the document has kept.
            PDFEstimator estimator;
            if (walk < c.walksThrough) {
                EXPECT_EQ(estimator.walk(*document), PDFImageParser::kDone) << c.what;
                continue;
            }
            EXPECT_EQ(estimator.walk(*document), PDFImageParser::kLibraryError) << c.what << ", walk " << walk;
            EXPECT_EQ(estimator.libraryErrorCode(), pdflib::kErrorLimit) << c.what;
            EXPECT_EQ(estimator.libraryErrorText(), "the document's content takes more work than allowed") << c.what;
        }
    }
}

TEST_F(PDFWalk, DocumentsWithoutPagesAndPagesWithoutContent) {
    PdfBuilder empty;
    RecordingWalker walker;
    // The temporary document lives to the end of the full expression, so it outlasts the walk.
    EXPECT_EQ(walker.walk(*open(empty)), PDFImageParser::kDone);
    EXPECT_EQ(walker.trace, "");

    PdfBuilder bare;
    bare.addPage("<< >>", "");
    RecordingWalker second;
    EXPECT_EQ(second.walk(*open(bare)), PDFImageParser::kDone);
    // beginPage is asked even when the page has nothing to walk.
    EXPECT_EQ(second.trace, "P");
}

TEST_F(PDFWalk, PlacedContentIsMatchedRetaggedAndWrittenBack) {
    PdfBuilder b;
    const int metadata = b.addStream("/Type /Metadata /Subtype /XML", "<x:xmpmeta>placed</x:xmpmeta>");
    b.addPage(
        "<< /Properties << /P0 << /Metadata " + ref(metadata) + " >> >> >>",
        "/PlacedPDF << >> BDC EMC /PlacedGraphic /P0 BDC EMC /PlacedGraphic BMC EMC /trmaR << >> BDC EMC "
        "/Figure << >> BDC EMC");
    auto document = open(b);
    {
        // The inner scope releases this view of the page before the walker opens and rewrites it.
        auto page = document->page(0).content();
        const pdflib::Content& list = page->content();
        // An empty property list is enough for a match, as in the first container, while the third
        // has the right tag but no list. The replacement tag and /Figure do not match even with
        // one.
        const bool expected[] = {true, true, false, false, false};
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(PlacedContentMatcher(list.at(i)).matches(), expected[i]) << i;
        EXPECT_EQ(placedContentMetadataText(PlacedContentMatcher(list.at(0))), "");
        // The stream's text is 11 + 6 + 12 = 29 bytes, equal to the /Length in its dictionary, so
        // none of it is cut.
        EXPECT_EQ(placedContentMetadataText(PlacedContentMatcher(list.at(1))),
                  "<< /Length 29 /Subtype /XML /Type /Metadata >>\n<x:xmpmeta>placed</x:xmpmeta>");
    }
    RecordingWalker walker;
    EXPECT_EQ(walker.walk(*document), PDFImageParser::kDone);
    EXPECT_EQ(walker.placedChanged, 2);
    // The two matched containers lost their property lists and are written with BMC; the other
    // three keep the form they had.
    EXPECT_EQ(
        document->page(0).dictionary().get("Contents").decodedData(1000),
        "/trmaR BMC EMC /trmaR BMC EMC /PlacedGraphic BMC EMC /trmaR << >> BDC EMC /Figure << >> BDC EMC");
    RecordingWalker again;
    again.walk(*document);
    EXPECT_EQ(again.placedChanged, 0) << "a second pass finds no placed content";
}

} // namespace
