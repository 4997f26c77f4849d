/*
 * Builds the page that PowerPoint, Word and Excel share, taking the caption from the string table
 * and adding five check boxes to the common ones.
 */
#include "ui/profiles/PageSettingsOffice.h"

#include <QCheckBox>

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "ui/TableText.h"

PageSettingsOffice::PageSettingsOffice(int captionId, bool slideMasters, std::function<void()> onReady,
                                       std::function<void(bool)> onResizeToggled)
    : PageSettings(tableText(captionId), std::move(onReady), std::move(onResizeToggled)),
      allowJPEGConversion(addCheckBox(tableText(IDS_ALLOW_JPEG_CONVERSION))),
      deleteCroppedAreas(addCheckBox(tableText(IDS_DELETE_CROPPED_AREAS))),
      flattenEmbeddedObjects(addCheckBox(tableText(IDS_FLATTEN_EMBEDDED_OBJECTS))),
      allowQuantization(addCheckBox(tableText(IDS_REDUCE_PNG_COLORS))),
      optimizeImagesOnSlideMasters(addCheckBox(tableText(IDS_OPTIMIZE_SLIDE_MASTERS))) {
    // The box is created on each page and only hidden, so the pointer is valid whichever format
    // the page serves.
    optimizeImagesOnSlideMasters->setVisible(slideMasters);
}
