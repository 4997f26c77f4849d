// The location settings of the output modes that keep the original (an optimised copy, or a
// backup): the single folder, whether it is on, and the recent folders of the context.
#pragma once

#include "settings/object/SettingsContext.h"
#include "workflow/saveoptions/ILocationSettings.h"

class LocationSettingsKeepOriginal : public ILocationSettings {
public:
    explicit LocationSettingsKeepOriginal(SettingsContext context) : context_(std::move(context)) {}

    void apply() override;
    bool isCurrent() const override;
    void setFolder(const std::u16string& folder, bool singleFolder) override;
    void getFolders(std::vector<std::u16string>& folders, int& selected, bool& singleFolder) const override;

    virtual int outputMode() const = 0;

private:
    SettingsContext context_;
};

// Output mode 1: an optimised copy beside the original or in the single folder.
class LocationSettingsOptCopy : public LocationSettingsKeepOriginal {
public:
    using LocationSettingsKeepOriginal::LocationSettingsKeepOriginal;
    int outputMode() const override { return 1; }
};

// Output mode 0: the original backed up beside itself or in the single folder, then replaced.
class LocationSettingsBackupAndReplace : public LocationSettingsKeepOriginal {
public:
    using LocationSettingsKeepOriginal::LocationSettingsKeepOriginal;
    int outputMode() const override { return 0; }
};
