// The PDF tag settings of the chosen profile: JPEG conversion always allowed, the PDF picture
// settings' resizing flag and quality level, the delete-private-data flag, and the larger PDF
// screen dimension divided by 8 as pixels per inch. Without a profile the defaults hold (quality 7,
// 1280 by 800, resizing allowed, private data deleted).
#pragma once

#include <memory>

#include "engine/skip/IPDFTagSettings.h"
#include "settings/profiles/ITRMSettingsProfile.h"

class PDFTagSettingsImpl : public IPDFTagSettings {
public:
    explicit PDFTagSettingsImpl(std::shared_ptr<const ITRMSettingsProfile> profile);

    bool allowJPEGConversion() const override { return true; }
    bool allowResizing() const override;
    bool deletePrivateAppData() const override;
    int jpegQualityLevel() const override;
    int pixelsPerInch() const override;

private:
    ImageSettings pictures() const;

    std::shared_ptr<const ITRMSettingsProfile> profile_;
};
