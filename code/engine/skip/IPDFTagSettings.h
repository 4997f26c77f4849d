// The current PDF settings in the terms of the PDF tag's PDFSettingsInfo.
#pragma once

class IPDFTagSettings {
public:
    virtual ~IPDFTagSettings() = default;
    virtual bool allowJPEGConversion() const = 0;
    virtual bool allowResizing() const = 0;
    virtual bool deletePrivateAppData() const = 0;
    virtual int jpegQualityLevel() const = 0;
    virtual int pixelsPerInch() const = 0;
};
