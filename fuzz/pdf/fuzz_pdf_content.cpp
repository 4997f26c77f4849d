// Takes arbitrary bytes as a page's content stream (and as the content of a form the page can
// draw, and as the data of images it can draw), walks it with the estimator, the image finder
// and a walker that decodes every image and retags placed content, writes the changes back,
// reads its text for font subsetting, saves, and walks the saved file again. Every input must end in a result: no crash, hang or
// runaway memory.
#include <cstddef>
#include <cstdint>
#include <string>


#include "PdfBuilder.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Content.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "qvpdf/log/CosText.h"
#include "qvpdf/log/PDFOptimizationLog.h"
#include "qvpdf/walk/PDFEstimator.h"
#include "qvpdf/walk/PDFImageFinder.h"
#include "qvpdf/walk/PlacedContentMatcher.h"
#include "support/ScratchPath.h"

namespace {

class DecodingWalker : public PDFImageParser {
protected:
    bool onImage(pdflib::Document&, pdflib::Element& element) override {
        const pdflib::Image image = element.image();
        try {
            image.attributes();
            colorSpaceToText(image.colorSpace());
            image.samples();
        } catch (const pdflib::Error&) {
        }
        return false;
    }
    bool onContainer(pdflib::Document&, pdflib::Element& container) override {
        const PlacedContentMatcher matcher(container);
        if (!matcher.matches())
            return false;
        placedContentMetadataText(matcher);
        container.setTag(std::string(PlacedContentMatcher::kReplacementTag));
        container.removeProperties();
        return true;
    }
};

std::string pdfAround(const std::string& content) {
    trmtest::PdfBuilder b;
    const std::string image = "/Type /XObject /Subtype /Image /Width 16 /Height 16 /BitsPerComponent 8 ";
    const int dct = b.addStream(image + "/ColorSpace /DeviceRGB /Filter /DCTDecode", content);
    const int fax =
        b.addStream("/Type /XObject /Subtype /Image /Width 64 /Height 16 /BitsPerComponent 1 "
                    "/ColorSpace /DeviceGray /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 64 >>",
                    content);
    const int flate = b.addStream(
        image + "/ColorSpace [/Indexed /DeviceRGB 1 <000000FFFFFF>] /Filter /FlateDecode", content);
    const std::string images =
        "/D " + trmtest::ref(dct) + " /C " + trmtest::ref(fax) + " /L " + trmtest::ref(flate);
    const int form =
        b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /F 4 0 R " +
                        images + " >> >>",
                    content); // object 4: draws itself through /F
    const int font = b.add("<< /Type /Font /Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding >>");
    b.addPage("<< /Font << /T " + trmtest::ref(font) + " /D << /Type /Font /Subtype /Type0 /Encoding /Identity-H >> >> "
              "/XObject << /F " + trmtest::ref(form) + " " + images +
                  " >> /Properties << /P << /Metadata 1 0 R >> >> /ColorSpace << /CS [/ICCBased 2 0 R] >> >>",
              content);
    return b.build();
}

void walkAll(const std::u16string& path) {
    std::unique_ptr<pdflib::Document> document;
    try {
        document = pdflib::Document::open(path);
    } catch (const pdflib::Error&) {
        return;
    }
    PDFEstimator estimator;
    estimator.walk(*document);
    PDFOptimizationLog log(path, u"fuzz");
    ProgressCallback progress;
    PDFImageFinder finder(150, true, &progress);
    finder.setLog(&log);
    finder.walk(*document);
    log.formatRows();
    DecodingWalker walker;
    walker.walk(*document);
    try {
        document->subsetEmbeddedFonts();
        document->save(path, {});
    } catch (const pdflib::Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::u16string path = scratchPath("fuzz_pdf_content", ".pdf");
    const std::string pdf = pdfAround(std::string(reinterpret_cast<const char*>(data), size));
    if (os::writeFileAtomically(path, pdf) != os::ERROR_SUCCESS_)
        return 0;
    walkAll(path); // and saves the changes
    walkAll(path); // the saved file reads again
    return 0;
}
