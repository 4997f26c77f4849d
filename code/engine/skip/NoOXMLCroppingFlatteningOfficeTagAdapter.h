// Office tag settings of Word and Excel Open XML packages, whose pictures are never cropped and
// whose embedded objects are never flattened: those two answer false, the rest is passed on to
// the wrapped settings, which must outlive the adapter.
#pragma once

#include "engine/skip/IOfficeTagSettings.h"

class NoOXMLCroppingFlatteningOfficeTagAdapter : public IOfficeTagSettings {
public:
    explicit NoOXMLCroppingFlatteningOfficeTagAdapter(const IOfficeTagSettings& settings) : settings_(settings) {}

    bool deleteCroppedAreas(DetectFileType::Type) const override { return false; }
    bool allowJPEGConversion(DetectFileType::Type type) const override { return settings_.allowJPEGConversion(type); }
    bool allowResizing(DetectFileType::Type type) const override { return settings_.allowResizing(type); }
    bool flattenEmbeddedObjects(DetectFileType::Type) const override { return false; }
    int documentDotsPerInch(DetectFileType::Type type) const override { return settings_.documentDotsPerInch(type); }
    int jpegQualityLevel(DetectFileType::Type type) const override { return settings_.jpegQualityLevel(type); }
    int screenHeight(DetectFileType::Type type) const override { return settings_.screenHeight(type); }
    int screenWidth(DetectFileType::Type type) const override { return settings_.screenWidth(type); }

private:
    const IOfficeTagSettings& settings_;
};
