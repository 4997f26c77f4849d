// The records of the PDF optimisation tag and the reader the skip decision calls. The PDF tag
// library provides the reader (QVPDFTagRead); the desktop program plugs it in when it builds the
// skip decision.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct PDFSettingsInfo {
    int jpegQualityLevel = 0;
    int pixelsPerInch = 0;
    bool allowJPEGConversion = false;
    bool allowResizing = false;
    bool deletePrivateAppData = false;
};

struct PDFVersionInfo {
    int major = 0;
    int minor = 0;
    int build = 0;
    bool serverEdition = false;
};

// True when the PDF carries a tag; it then fills the settings, the recorded size and the version.
// False when the file has no tag or cannot be read; every pointer must be non-null.
using PDFTagReadFunction =
    std::function<bool(const std::u16string& path, PDFSettingsInfo* settings, std::int64_t* fileSize, PDFVersionInfo* version)>;
