/*
 * Builds the JPEG page from the common settings page by adding one check box, whose pointer
 * removeEXIF keeps.
 */
#include "ui/profiles/PageSettingsJPEG.h"
#include "strings/DesktopStringIds.h"
#include "ui/TableText.h"

#include <QCheckBox>

PageSettingsJPEG::PageSettingsJPEG(std::function<void()> onReady, std::function<void(bool)> onResizeToggled)
    : PageSettings(tableText(IDS_PAGE_JPEG), std::move(onReady), std::move(onResizeToggled)), removeEXIF(addCheckBox(tableText(IDS_REMOVE_EXIF))) {}
