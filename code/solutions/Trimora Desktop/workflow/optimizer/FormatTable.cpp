#include "workflow/optimizer/FormatTable.h"

#include <algorithm>
#include <iterator>

#include "engine/detect/DetectFileType.h"
#include "workflow/optimizer/Formats.h"

namespace {

const FormatRow kFormats[] = {
    {DetectFileType::Unknown, u"not recognised", nullptr, nullptr, nullptr},
    {DetectFileType::PowerPoint97, u"PowerPoint 97-2003", optimizePowerPoint97, writeOfficeTag, nullptr},
    {DetectFileType::Word97, u"Word 97-2003", optimizeWord97, writeOfficeTag, nullptr},
    {DetectFileType::Excel97, u"Excel 97-2003", optimizeExcel97, writeOfficeTag, nullptr},
    {DetectFileType::PowerPointOpenXML, u"PowerPoint Open XML", optimizeOOXML, writeOfficeTag, fixPresentationPackage},
    {DetectFileType::WordOpenXML, u"Word Open XML", optimizeOOXML, writeOfficeTag, nullptr},
    {DetectFileType::ExcelOpenXML, u"Excel Open XML", optimizeOOXML, writeOfficeTag, nullptr},
    {DetectFileType::JPEG, u"JPEG", optimizeJPEG, nullptr, nullptr},
    {DetectFileType::Zip, u"zip", optimizeZip, nullptr, nullptr},
    {DetectFileType::PDF, u"PDF", optimizePDF, writePDFTag, nullptr},
    {DetectFileType::EncryptedOffice, u"encrypted Office package", nullptr, nullptr, nullptr},
    {DetectFileType::SignedOpenXML, u"signed Open XML package", nullptr, nullptr, nullptr},
    {DetectFileType::TIFF, u"TIFF", optimizePNGorTIFF, nullptr, nullptr},
    {DetectFileType::PNG, u"PNG", optimizePNGorTIFF, nullptr, nullptr},
};

} // namespace

const FormatRow& formatFor(int detectedType) {
    const auto* row = std::find_if(std::begin(kFormats), std::end(kFormats),
                                   [&](const FormatRow& r) { return r.detectedType == detectedType; });
    return row != std::end(kFormats) ? *row : kFormats[0];
}
