// Takes arbitrary bytes as an embedded TrueType font program, used by a simple font with an
// encoding of its own and by an Identity-H CID font (whose CIDToGIDMap is the same bytes), and as
// bare CFF programs (FontFile3 /Type1C under a Type1 font, /CIDFontType0C under a CIDFontType0),
// with text in all of them on a page and in a form; subsets the fonts, saves, and subsets the
// saved file again. Seeds: TrueType fonts and CFF programs (small ones, such as the subsets this
// target writes).
#include <cstddef>
#include <cstdint>
#include <string>


#include "PdfBuilder.h"
#include "platform/os/Files.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "support/ScratchPath.h"

namespace {

std::string pdfAround(const std::string& program) {
    trmtest::PdfBuilder b;
    const int file = b.addStream("/Length1 " + std::to_string(program.size()), program);
    const int map = b.addStream("", program);
    const int descriptor = b.add("<< /Type /FontDescriptor /FontName /F /Flags 4 /FontFile2 " + trmtest::ref(file) + " >>");
    const int simple = b.add("<< /Type /Font /Subtype /TrueType /BaseFont /F /Encoding << /BaseEncoding "
                             "/WinAnsiEncoding /Differences [65 /A /uni0042 /g3 /Euro] >> /FontDescriptor " +
                             trmtest::ref(descriptor) + " >>");
    const int cid = b.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /F /CIDToGIDMap " + trmtest::ref(map) +
                          " /FontDescriptor " + trmtest::ref(descriptor) + " >>");
    const int composite = b.add("<< /Type /Font /Subtype /Type0 /BaseFont /F /Encoding /Identity-H /DescendantFonts [" +
                                trmtest::ref(cid) + "] >>");
    const int cffFile = b.addStream("/Subtype /Type1C", program);
    const int cidFile = b.addStream("/Subtype /CIDFontType0C", program);
    const int cffDescriptor =
        b.add("<< /Type /FontDescriptor /FontName /G /Flags 4 /FontFile3 " + trmtest::ref(cffFile) + " >>");
    const int cidDescriptor =
        b.add("<< /Type /FontDescriptor /FontName /H /Flags 4 /FontFile3 " + trmtest::ref(cidFile) + " >>");
    const int type1 = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /G /Encoding << /Differences [66 /B /eacute] "
                            ">> /FontDescriptor " + trmtest::ref(cffDescriptor) + " >>");
    const int cid0 = b.add("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /H /FontDescriptor " +
                           trmtest::ref(cidDescriptor) + " >>");
    const int composite0 = b.add("<< /Type /Font /Subtype /Type0 /BaseFont /H /Encoding /Identity-H "
                                 "/DescendantFonts [" + trmtest::ref(cid0) + "] >>");
    const std::string fonts = "/Font << /S " + trmtest::ref(simple) + " /C " + trmtest::ref(composite) + " /T " +
                              trmtest::ref(type1) + " /D " + trmtest::ref(composite0) + " >>";
    const int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "BT (ABCD\\200\\377) Tj ET");
    b.addPage("<< " + fonts + " /XObject << /X " + trmtest::ref(form) + " >> >>",
              "BT /S 12 Tf (Hello, ABC) Tj /C 12 Tf <0000000100410102FFFF> Tj /T 9 Tf (ABC\\301) Tj /D 9 Tf "
              "<0000006500660067FFFF> Tj ET BT /S 9 Tf ET /X Do");
    return b.build();
}

void subset(const std::u16string& path) {
    try {
        auto document = pdflib::Document::open(path);
        document->subsetEmbeddedFonts();
        document->save(path, {});
    } catch (const pdflib::Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::u16string path = scratchPath("fuzz_pdf_fonts", ".pdf");
    const std::string pdf = pdfAround(std::string(reinterpret_cast<const char*>(data), size));
    if (os::writeFileAtomically(path, pdf) != os::ERROR_SUCCESS_)
        return 0;
    subset(path);
    subset(path); // the saved file reads and subsets again
    return 0;
}
