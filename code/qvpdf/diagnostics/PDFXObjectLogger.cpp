/*
 * Appends two lines for an image whose object is a stream, using the page number kept by the base
 * class; other object types add nothing.
 */
#include "qvpdf/diagnostics/PDFXObjectLogger.h"

#include "platform/pdflib/Content.h"
#include "qvpdf/diagnostics/DiagnosticFile.h"
#include "qvpdf/log/CosText.h"

bool PDFXObjectLogger::onImage(pdflib::Document&, pdflib::Element& element) {
    const pdflib::Object stream = element.image().object();
    if (stream.type() == pdflib::ObjectType::Stream)
        out_.writeText("Page " + std::to_string(pageNumber()) + "\nXObject " +
                       cosObjectToText(stream.streamDictionary()) + "\n");
    return false;
}
