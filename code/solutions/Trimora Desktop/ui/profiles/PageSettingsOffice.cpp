#include "ui/profiles/PageSettingsOffice.h"

#include <QCheckBox>

#include "settings/constants/StringResources.h"

PageSettingsOffice::PageSettingsOffice(int captionId, bool slideMasters, std::function<void()> onReady,
                                       std::function<void(bool)> onResizeToggled)
    : PageSettings(QString::fromStdU16String(loadString(captionId)), std::move(onReady), std::move(onResizeToggled)),
      allowJPEGConversion(addCheckBox(u"&Allow JPEG conversion"_qs)),
      deleteCroppedAreas(addCheckBox(u"&Delete cropped areas of pictures"_qs)),
      flattenEmbeddedObjects(addCheckBox(u"&Flatten embedded objects"_qs)),
      allowQuantization(addCheckBox(u"Reduce color depth of &PNG images"_qs)),
      optimizeImagesOnSlideMasters(addCheckBox(u"&Optimize images on slide masters"_qs)) {
    optimizeImagesOnSlideMasters->setVisible(slideMasters);
}
