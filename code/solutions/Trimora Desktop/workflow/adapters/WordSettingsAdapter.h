// The settings of Word files from the profile's "Word" section.
#pragma once

#include "workflow/adapters/OfficeSettingsAdapter.h"

class WordSettingsAdapter : public OfficeSettingsAdapter {
public:
    explicit WordSettingsAdapter(std::shared_ptr<const ITRMSettingsProfile> profile) : OfficeSettingsAdapter(std::move(profile)) {}

protected:
    const ImageSettings& pictures() const override { return profile_->getWordImageSettings(); }
    const OfficeImageOptions& options() const override { return profile_->getWordOfficeSettings(); }
};
