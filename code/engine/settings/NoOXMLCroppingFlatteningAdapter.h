#pragma once

#include "engine/settings/ISettings.h"

// Settings of Word and Excel Open XML packages, whose pictures are never cropped and whose
// embedded objects are never flattened: those two questions answer false, the others are passed
// to the wrapped settings, which must outlive the adapter.
class NoOXMLCroppingFlatteningAdapter : public ISettings {
public:
    explicit NoOXMLCroppingFlatteningAdapter(const ISettings* settings) : settings_(settings) {}
    ~NoOXMLCroppingFlatteningAdapter() override = default;

    bool deleteCroppedAreas() const override { return false; }
    bool allowResizing() const override;
    int documentDotsPerInch() const override;
    bool flattenEmbeddedObjects() const override { return false; }
    bool allowJPEGConversion() const override;
    int minimumPixelCount() const override;
    int jpegFileQualityLevel() const override;
    int jpegQualityLevel() const override;
    double losslessRatioThreshold() const override;
    bool reservedFlag() const override;
    bool keepMetadata() const override;
    int screenHeight() const override;
    int screenWidth() const override;
    bool optimizeImagesOnSlideMasters() const override;
    bool allowQuantization() const override;

private:
    const ISettings* settings_;
};
