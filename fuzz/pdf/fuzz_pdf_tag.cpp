// Opens arbitrary bytes as a PDF the way the tag library does, reads the document's version,
// pages, Info and XMP, reads the tag and writes one. Every input must end in a result: no crash,
// hang or runaway memory.
#include <cstddef>
#include <cstdint>
#include <string>


#include "platform/os/Files.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Page.h"
#include "qvpdf/qvpdftag/qvpdftag.h"
#include "support/ScratchPath.h"

namespace {

void walkDocument(const std::u16string& path) {
    try {
        auto document = pdflib::Document::open(path);
        document->version();
        document->allowsModify();
        const int pages = document->pageCount();
        for (int i = 0; i < pages && i < 50; ++i) {
            const pdflib::Page page = document->page(i);
            page.resources().keys();
            page.userUnit();
        }
        document->infoText("Title");
        document->xmpPacket();
    } catch (const pdflib::Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::u16string path = scratchPath("fuzz_pdf_tag", ".pdf");
    if (os::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data), size)) != os::ERROR_SUCCESS_)
        return 0;

    walkDocument(path);
    PDFSettingsInfo settings;
    std::int64_t fileSize = 0;
    PDFVersionInfo version;
    QVPDFTagRead(path.c_str(), &settings, &fileSize, &version);
    QVPDFTagWrite(path.c_str(), PDFSettingsInfo{7, 160, true, true, true}, false);
    QVPDFTagRead(path.c_str(), &settings, &fileSize, &version);
    return 0;
}
