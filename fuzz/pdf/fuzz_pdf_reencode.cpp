// Runs the whole PDF optimiser over hostile input: with an even first byte the rest is taken as a
// PDF file; otherwise it becomes the data of images the page draws small (raw RGB and CMYK, Flate
// gray, Indexed, DCT, CCITT, ASCII85 before DCT), so the re-sampling, re-encoding and saving paths
// see it. The first byte's second bit turns font subsetting on. Every input must end in a result
// code or one of the engine's picture errors: no crash, hang or runaway memory.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>


#include "PdfBuilder.h"
#include "engine/errors/Exception.h"
#include "platform/os/Files.h"
#include "qvpdf/qvpdfopt/QVPDFOpt.h"
#include "support/ScratchPath.h"

namespace {

std::string pdfDrawing(const std::string& data) {
    trmtest::PdfBuilder b;
    auto image = [&](int w, int h, const std::string& entries) {
        return b.addStream("/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
                               std::to_string(h) + " " + entries,
                           data);
    };
    const int ids[] = {
        image(24, 16, "/BitsPerComponent 8 /ColorSpace /DeviceRGB"),
        image(24, 16, "/BitsPerComponent 8 /ColorSpace /DeviceCMYK"),
        image(40, 30, "/BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /FlateDecode"),
        image(24, 16, "/BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 2 <FF000000FF000000FF>]"),
        image(16, 16, "/BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode"),
        image(64, 16, "/BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode "
                      "/DecodeParms << /K -1 /Columns 64 >>"),
        // The save undoes ASCII steps in front of a filter it keeps.
        image(16, 16, "/BitsPerComponent 8 /ColorSpace /DeviceGray /Filter [/ASCII85Decode /DCTDecode]"),
    };
    std::string resources = "<< /XObject << ", content;
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        const std::string name = "/I" + std::to_string(i);
        resources += name + " " + trmtest::ref(ids[i]) + " ";
        content += "q 5 0 0 4 " + std::to_string(10 * i) + " 0 cm " + name + " Do Q ";
    }
    b.addPage(resources + ">> >>", content);
    return b.build();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const std::u16string input = scratchPath("fuzz_pdf_reencode", ".pdf"),
                                output = scratchPath("fuzz_pdf_reencode", "_out.pdf"),
                                temp = scratchPath("fuzz_pdf_reencode", "_tmp.pdf");
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (os::writeFileAtomically(input, data[0] % 2 == 0 ? rest : pdfDrawing(rest)) != os::ERROR_SUCCESS_)
        return 0;
    ProgressCallback progress;
    try {
        QVPDFOpt optimizer(input, output, temp, progress, false);
        optimizer.optimize(data[0] % 10, 72, true, true, true, true, (data[0] & 2) != 0, u"");
    } catch (const std::u16string&) {
        // The engine's picture errors are texts or exceptions; the caller reports them.
    } catch (const Exception&) {
    }
    os::deleteFile(output);
    return 0;
}
