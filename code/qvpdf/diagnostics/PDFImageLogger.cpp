/*
 * Writes one CSV row for each image stream it is handed. A row has 13 columns: path, page, width,
 * height, filter, decode parameters, colour space, bits per component and five Y/N flags.
 */
#include "qvpdf/diagnostics/PDFImageLogger.h"

#include "platform/os/Text.h"
#include "platform/pdflib/Content.h"
#include "qvpdf/diagnostics/DiagnosticFile.h"
#include "qvpdf/log/CosText.h"
#include "utils/CsvWriter.h"
#include "utils/TextConversion.h"

namespace {

const char* flag(unsigned flags, unsigned bit) {
    return (flags & bit) != 0 ? "Y" : "N";
}

} // namespace

PDFImageLogger::PDFImageLogger(DiagnosticFile& out, const std::u16string& pdfPath)
    : out_(out), fileName_(qvutils::csvField(qvutils::toUTF8(os::withReplacementCharacters(pdfPath)))) {}

bool PDFImageLogger::onImage(pdflib::Document&, pdflib::Element& element) {
    const pdflib::Image image = element.image();
    const pdflib::Object stream = image.object();
    if (stream.type() != pdflib::ObjectType::Stream)
        return false; // an inline image
    const pdflib::ImageAttributes a = image.attributes();
    // An image without a Filter entry gets the word "ERROR" in that column; missing DecodeParms
    // leave theirs empty.
    const std::string filter = stream.hasKey("Filter") ? cosObjectToText(stream.get("Filter")) : "ERROR";
    const std::string parms = stream.hasKey("DecodeParms") ? cosObjectToText(stream.get("DecodeParms")) : "";
    std::string row = fileName_;
    for (const std::string& field :
         {std::to_string(pageNumber()), std::to_string(a.width), std::to_string(a.height), qvutils::csvField(filter),
          qvutils::csvField(parms), qvutils::csvField(colorSpaceToText(image.colorSpace())),
          std::to_string(a.bitsPerComponent)})
        row += "," + field;
    // The order of these bits fixes the order of the last five columns.
    for (unsigned bit : {pdflib::kImageIsMask, pdflib::kImageInterpolate, pdflib::kImageHasDecode,
                         pdflib::kImageMaskedByImage, pdflib::kImageMaskedByColorKey})
        row += std::string(",") + flag(a.flags, bit);
    out_.writeText(row + "\n");
    return false;
}
