// The Office tag settings of the chosen profile: the picture settings and Office options of the
// detected type's family (PowerPoint 1/4, Word 2/5, Excel 3/6; the JPEG (7) and PDF (9) picture
// settings with default Office options), the defaults (quality 7, 1280 by 800, resizing and JPEG
// conversion allowed, every Office option on) for other types or without a profile, and the run's
// flatten answer for every type. The flatten answer must outlive this object.
#pragma once

#include <memory>

#include "engine/skip/IFlattenEO.h"
#include "engine/skip/IOfficeTagSettings.h"
#include "settings/profiles/ITRMSettingsProfile.h"

class OfficeTagSettingsImpl : public IOfficeTagSettings {
public:
    OfficeTagSettingsImpl(const IFlattenEO& flatten, std::shared_ptr<const ITRMSettingsProfile> profile);

    bool deleteCroppedAreas(DetectFileType::Type type) const override;
    bool allowJPEGConversion(DetectFileType::Type type) const override;
    bool allowResizing(DetectFileType::Type type) const override;
    bool flattenEmbeddedObjects(DetectFileType::Type type) const override;
    // The larger screen dimension divided by 8.
    int documentDotsPerInch(DetectFileType::Type type) const override;
    int jpegQualityLevel(DetectFileType::Type type) const override;
    int screenHeight(DetectFileType::Type type) const override;
    int screenWidth(DetectFileType::Type type) const override;

private:
    ImageSettings pictures(DetectFileType::Type type) const;
    OfficeImageOptions options(DetectFileType::Type type) const;

    const IFlattenEO& flatten_;
    std::shared_ptr<const ITRMSettingsProfile> profile_;
};
