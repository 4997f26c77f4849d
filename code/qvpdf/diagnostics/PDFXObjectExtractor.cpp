/*
 * Reads an image's samples completely before it touches the counter or the folder, then writes
 * them to a file named from the counter.
 */
#include "qvpdf/diagnostics/PDFXObjectExtractor.h"

#include <cerrno>

#include "engine/errors/Exception.h"
#include "platform/pdflib/Content.h"
#include "platform/pdflib/Error.h"
#include "qvpdf/diagnostics/DiagnosticFile.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"

bool PDFXObjectExtractor::onImage(pdflib::Document&, pdflib::Element& element) {
    std::string samples;
    try {
        const pdflib::Image image = element.image();
        if (image.decodedLength() > 0)
            samples = image.samples();
    } catch (const pdflib::Error&) {
        return false; // no samples: no file, and the next image takes this number
    }
    // An image whose decoded length is 0 still gets here, so it takes a number and leaves an empty
    // file.
    ++imageCounter_;
    const std::u16string path =
        qvutils::join(outputFolder_, u"image" + qvutils::decimalText(imageCounter_) + u".tmp");
    DiagnosticFile file;
    if (!file.openForWrite(path))
        throw FileCreateException(new ErrnoErrorDetail(errno));
    file.writeBytes(samples);
    // A failed writeBytes() also shows up here, as close() then returns false.
    if (!file.close())
        throw IOException(new ErrnoErrorDetail(errno));
    return false;
}
