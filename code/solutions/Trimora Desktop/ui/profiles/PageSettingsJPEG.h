// The JPEG page of the profile editor; JPEG pictures stay JPEG, so it has no conversion box.
#pragma once

#include "ui/profiles/PageSettings.h"

class PageSettingsJPEG : public PageSettings {
public:
    PageSettingsJPEG(std::function<void()> onReady, std::function<void(bool)> onResizeToggled);

    QCheckBox* removeEXIF;
};
