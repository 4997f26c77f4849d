// The settings of one Office family as the engine asks for them, answered from that family's
// section of the profile at the moment of asking (a profile edited meanwhile is seen at once).
// The document resolution is the larger screen side divided by 8; JPEG files' quality comes from
// the "JPEG" section.
#pragma once

#include <memory>

#include "engine/settings/ISettings.h"
#include "settings/profiles/ITRMSettingsProfile.h"

class OfficeSettingsAdapter : public ISettings {
public:
    bool deleteCroppedAreas() const override { return options().deleteCroppedAreas; }
    bool allowResizing() const override { return pictures().allowResizing; }
    int documentDotsPerInch() const override;
    bool flattenEmbeddedObjects() const override { return options().flattenEmbeddedObjects; }
    bool allowJPEGConversion() const override { return pictures().allowJPEGConversion; }
    int minimumPixelCount() const override { return 0; }
    int jpegFileQualityLevel() const override { return profile_->getJPEGImageSettings().jpegQuality; }
    int jpegQualityLevel() const override { return pictures().jpegQuality; }
    double losslessRatioThreshold() const override { return 0.1; }
    bool reservedFlag() const override { return false; }
    bool keepMetadata() const override { return false; }
    int screenHeight() const override { return pictures().screenHeight; }
    int screenWidth() const override { return pictures().screenWidth; }
    bool optimizeImagesOnSlideMasters() const override { return true; }
    bool allowQuantization() const override { return options().allowQuantization; }

protected:
    explicit OfficeSettingsAdapter(std::shared_ptr<const ITRMSettingsProfile> profile) : profile_(std::move(profile)) {}
    virtual const ImageSettings& pictures() const = 0;
    virtual const OfficeImageOptions& options() const = 0;

    std::shared_ptr<const ITRMSettingsProfile> profile_;
};
