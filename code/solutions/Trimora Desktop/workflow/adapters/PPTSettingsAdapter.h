// The settings of PowerPoint files from the profile's "PPT" section.
#pragma once

#include "workflow/adapters/OfficeSettingsAdapter.h"

// Feeds the PowerPoint section to the base class through its two hooks, and replaces the base's
// fixed true for slide masters with the profile's own switch, read again on each call.
class PPTSettingsAdapter : public OfficeSettingsAdapter {
public:
    explicit PPTSettingsAdapter(std::shared_ptr<const ITRMSettingsProfile> profile) : OfficeSettingsAdapter(std::move(profile)) {}
    bool optimizeImagesOnSlideMasters() const override { return profile_->getPPTOptimizeImagesOnSlideMasters(); }

protected:
    const ImageSettings& pictures() const override { return profile_->getPPTImageSettings(); }
    const OfficeImageOptions& options() const override { return profile_->getPPTOfficeSettings(); }
};
