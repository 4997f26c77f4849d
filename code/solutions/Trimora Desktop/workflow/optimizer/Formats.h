// The format optimisers and tag writers of the format table.
#pragma once

#include <string>

#include "workflow/optimizer/FormatJob.h"

// Presentations, documents and workbooks (types 4, 5, 6) through their package driver.
bool optimizeOOXML(FormatJob& job);
// PowerPoint 97-2003 (type 1): its embedded presentations first (innermost first), then its
// pictures.
bool optimizePowerPoint97(FormatJob& job);
// Word 97-2003 (type 2): fast-saved documents and those saved by other programs are re-saved
// first.
bool optimizeWord97(FormatJob& job);
bool optimizeExcel97(FormatJob& job);
// A JPEG file as one picture shown once, whole.
bool optimizeJPEG(FormatJob& job);
// TIFF (12) and PNG (13) through their whole-file optimisers.
bool optimizePNGorTIFF(FormatJob& job);
// Each chosen entry through the optimiser again, one nesting level deeper; improved entries
// written back.
bool optimizeZip(FormatJob& job);

// A PDF through the PDF optimiser library, on a copy of the input.
bool optimizePDF(FormatJob& job);

// The PDF tag of the profile's PDF section.
bool writePDFTag(FormatJob& job);
// The Office tag of the format's adapter, recording the run's flatten answer.
bool writeOfficeTag(FormatJob& job);
// The zip format fix of written presentations.
void fixPresentationPackage(const std::u16string& path);
