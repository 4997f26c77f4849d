// The location settings of the output mode that replaces the original: no folder at all.
#pragma once

#include "settings/object/SettingsContext.h"
#include "workflow/saveoptions/ILocationSettings.h"

class LocationSettingsReplaceOriginal : public ILocationSettings {
public:
    static constexpr int kOutputMode = 2;

    explicit LocationSettingsReplaceOriginal(SettingsContext context) : context_(std::move(context)) {}

    void apply() override;
    bool isCurrent() const override;
    void setFolder(const std::u16string&, bool) override {}
    void getFolders(std::vector<std::u16string>&, int&, bool&) const override {}

private:
    SettingsContext context_;
};
