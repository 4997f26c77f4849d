#include "ui/profiles/PageSettingsJPEG.h"

#include <QCheckBox>

PageSettingsJPEG::PageSettingsJPEG(std::function<void()> onReady, std::function<void(bool)> onResizeToggled)
    : PageSettings(u"JPEG"_qs, std::move(onReady), std::move(onResizeToggled)), removeEXIF(addCheckBox(u"Remove &EXIF data"_qs)) {}
