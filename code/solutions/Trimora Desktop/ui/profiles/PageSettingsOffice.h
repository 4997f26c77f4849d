// The PowerPoint, Word and Excel pages of the profile editor: one page whose caption names the
// format; only the PowerPoint page offers the slide masters.
#pragma once

#include "ui/profiles/PageSettings.h"

class PageSettingsOffice : public PageSettings {
public:
    // captionId: "PowerPoint", "Word" or "Excel".
    PageSettingsOffice(int captionId, bool slideMasters, std::function<void()> onReady,
                       std::function<void(bool)> onResizeToggled);

    QCheckBox* allowJPEGConversion;
    QCheckBox* deleteCroppedAreas;
    QCheckBox* flattenEmbeddedObjects;
    QCheckBox* allowQuantization;
    QCheckBox* optimizeImagesOnSlideMasters;  // hidden on the Word and Excel pages
};
