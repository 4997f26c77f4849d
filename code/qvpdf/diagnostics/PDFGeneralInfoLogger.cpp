/*
 * Reads version and extension level before opening the output, so a library error adds nothing to
 * the file. Both lines print the same numbers: version 1.7 at level 3 gives "1.7 (extension level
 * 3)", then "1.7"; level 0 omits the bracket.
 */
#include "qvpdf/diagnostics/PDFGeneralInfoLogger.h"

#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"

bool PDFGeneralInfoLogger::write(const pdflib::Document& document, const std::u16string& outputPath) {
    pdflib::Version version;
    int extensionLevel = 0;
    try {
        version = document.version();
        extensionLevel = document.extensionLevel();
    } catch (const pdflib::Error&) {
        return false;
    }
    if (!out_.openForAppend(outputPath))
        return false;
    const std::string numbers = std::to_string(version.major) + "." + std::to_string(version.minor);
    std::string text = "Version (using PDDocGetVersionEx): " + numbers;
    if (extensionLevel != 0)
        text += " (extension level " + std::to_string(extensionLevel) + ")";
    text += "\nVersion (using PDDocGetVersion): " + numbers + "\n";
    out_.writeText(text);
    return out_.close();
}
