// The current settings in the terms of the Office tag's SettingsInfo, for a detected file type;
// compared with a file's stored tag by the skip decision.
#pragma once

#include "engine/detect/DetectFileType.h"

class IOfficeTagSettings {
public:
    virtual ~IOfficeTagSettings() = default;
    virtual bool deleteCroppedAreas(DetectFileType::Type type) const = 0;
    virtual bool allowJPEGConversion(DetectFileType::Type type) const = 0;
    virtual bool allowResizing(DetectFileType::Type type) const = 0;
    virtual bool flattenEmbeddedObjects(DetectFileType::Type type) const = 0;
    virtual int documentDotsPerInch(DetectFileType::Type type) const = 0;
    virtual int jpegQualityLevel(DetectFileType::Type type) const = 0;
    virtual int screenHeight(DetectFileType::Type type) const = 0;
    virtual int screenWidth(DetectFileType::Type type) const = 0;
};
