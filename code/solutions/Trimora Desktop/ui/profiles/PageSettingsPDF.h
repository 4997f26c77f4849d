// The PDF page of the profile editor.
#pragma once

#include "ui/profiles/PageSettings.h"

class PageSettingsPDF : public PageSettings {
public:
    PageSettingsPDF(std::function<void()> onReady, std::function<void(bool)> onResizeToggled);

    QCheckBox* allowJPEGConversion;
    QCheckBox* deletePrivateAppData;
    QCheckBox* subsetEmbeddedFonts;
};
