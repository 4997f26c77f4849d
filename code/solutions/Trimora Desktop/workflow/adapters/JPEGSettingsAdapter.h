// The settings of JPEG files from the profile's "JPEG" section: a JPEG file is one picture shown
// once, so its resolution is the larger screen side itself; it is never cropped, always JPEG, and
// keeps its metadata unless "RemoveEXIF" is set.
#pragma once

#include <memory>

#include "engine/settings/ISettings.h"
#include "settings/profiles/ITRMSettingsProfile.h"

class JPEGSettingsAdapter : public ISettings {
public:
    explicit JPEGSettingsAdapter(std::shared_ptr<const ITRMSettingsProfile> profile) : profile_(std::move(profile)) {}

    bool deleteCroppedAreas() const override { return false; }
    bool allowResizing() const override { return pictures().allowResizing; }
    int documentDotsPerInch() const override;
    bool flattenEmbeddedObjects() const override { return false; }
    bool allowJPEGConversion() const override { return true; }
    int minimumPixelCount() const override { return 0; }
    int jpegFileQualityLevel() const override { return pictures().jpegQuality; }
    int jpegQualityLevel() const override { return pictures().jpegQuality; }
    double losslessRatioThreshold() const override { return 0.0; }
    bool reservedFlag() const override { return false; }
    bool keepMetadata() const override { return !profile_->getJPEGRemoveEXIF(); }
    int screenHeight() const override { return pictures().screenHeight; }
    int screenWidth() const override { return pictures().screenWidth; }
    bool optimizeImagesOnSlideMasters() const override { return true; }
    bool allowQuantization() const override { return false; }

private:
    const ImageSettings& pictures() const { return profile_->getJPEGImageSettings(); }

    std::shared_ptr<const ITRMSettingsProfile> profile_;
};
