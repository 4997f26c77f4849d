// The settings an Office tag records: those of the wrapped adapter, except that flattening is
// what the run allowed (the answer to the flatten question), not what the profile offers.
// Neither object is owned; both must outlive the wrapper.
#pragma once

#include "engine/settings/ISettings.h"
#include "engine/skip/IFlattenEO.h"

class TagSettingsWrapper : public ISettings {
public:
    TagSettingsWrapper(const ISettings& settings, const IFlattenEO& flatten) : s_(settings), flatten_(flatten) {}

    bool deleteCroppedAreas() const override { return s_.deleteCroppedAreas(); }
    bool allowResizing() const override { return s_.allowResizing(); }
    int documentDotsPerInch() const override { return s_.documentDotsPerInch(); }
    bool flattenEmbeddedObjects() const override { return flatten_.getFlattenEmbeddedObjects(); }
    bool allowJPEGConversion() const override { return s_.allowJPEGConversion(); }
    int minimumPixelCount() const override { return s_.minimumPixelCount(); }
    int jpegFileQualityLevel() const override { return s_.jpegFileQualityLevel(); }
    int jpegQualityLevel() const override { return s_.jpegQualityLevel(); }
    double losslessRatioThreshold() const override { return s_.losslessRatioThreshold(); }
    bool reservedFlag() const override { return s_.reservedFlag(); }
    bool keepMetadata() const override { return s_.keepMetadata(); }
    int screenHeight() const override { return s_.screenHeight(); }
    int screenWidth() const override { return s_.screenWidth(); }
    bool optimizeImagesOnSlideMasters() const override { return s_.optimizeImagesOnSlideMasters(); }
    bool allowQuantization() const override { return s_.allowQuantization(); }

private:
    const ISettings& s_;
    const IFlattenEO& flatten_;
};
