// The settings of Excel files from the profile's "Excel" section.
#pragma once

#include "workflow/adapters/OfficeSettingsAdapter.h"

class ExcelProfileAdapter : public OfficeSettingsAdapter {
public:
    explicit ExcelProfileAdapter(std::shared_ptr<const ITRMSettingsProfile> profile) : OfficeSettingsAdapter(std::move(profile)) {}

protected:
    const ImageSettings& pictures() const override { return profile_->getExcelImageSettings(); }
    const OfficeImageOptions& options() const override { return profile_->getExcelOfficeSettings(); }
};
