// Runs every diagnostic export over hostile input. The bytes are cut at 0xFF bytes into: the
// entries of the page's resource dictionary, the page's content stream, the body of object 1, and
// the dictionary entries and data of stream object 2 (also the page's annotation appearance), so
// fonts, their descriptors and descendants, images and placed content all come from the input. Every input
// must end in a result: no crash, hang or runaway memory, and no exception but the engine's own
// from the extractor.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "PdfBuilder.h"
#include "engine/errors/Exception.h"
#include "platform/os/Files.h"
#include "qvpdf/qvpdfopt/QVPDFDiagnostics.h"

namespace {

std::vector<std::string> parts(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && out.size() < 5)
            out.emplace_back();
        else
            out.back() += static_cast<char>(data[i]);
    }
    out.resize(5);
    return out;
}

std::string pdfFrom(const std::vector<std::string>& p) {
    trmtest::PdfBuilder b;
    b.add(p[2].empty() ? "null" : p[2]);
    b.addStream(p[3], p[4]);
    b.addPage("<< " + p[0] + " >>", p[1], "/PieceInfo 1 0 R /Annots [<< /AP << /N 2 0 R >> >>]");
    return b.build("/PieceInfo 1 0 R");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fuzz_pdf_diagnostics_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::u16string dir = os::fromNativePath(folder.string());
    const std::u16string pdf = dir + u"/in.pdf";
    const std::string bytes = pdfFrom(parts(data, size));
    if (os::writeFileAtomically(pdf, bytes) != os::ERROR_SUCCESS_)
        return 0;

    QVPDFOptWriteImageInfoCSV(pdf.c_str(), (dir + u"/images.csv").c_str());
    QVPDFDumpImageInfo(pdf.c_str(), (dir + u"/dump.txt").c_str());
    QVPDFDumpPieceInfo(pdf.c_str(), (dir + u"/piece.txt").c_str());
    QVPDFDumpFontsInfo(pdf.c_str(), (dir + u"/fonts.txt").c_str());
    QVPDFDumpMarkedContentInfo(pdf.c_str(), dir.c_str());
    QVPDFDumpGeneralInfo(pdf.c_str(), (dir + u"/version.txt").c_str());
    try {
        QVPDFExtractImages(pdf.c_str(), dir.c_str());
    } catch (const IOException&) {
    }
    return 0;
}
