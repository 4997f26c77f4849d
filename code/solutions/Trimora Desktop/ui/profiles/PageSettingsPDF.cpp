#include "ui/profiles/PageSettingsPDF.h"

#include <QCheckBox>

PageSettingsPDF::PageSettingsPDF(std::function<void()> onReady, std::function<void(bool)> onResizeToggled)
    : PageSettings(u"PDF"_qs, std::move(onReady), std::move(onResizeToggled)),
      allowJPEGConversion(addCheckBox(u"&Allow JPEG conversion"_qs)),
      deletePrivateAppData(addCheckBox(u"&Delete private application data"_qs)),
      subsetEmbeddedFonts(addCheckBox(u"&Subset embedded fonts"_qs)) {}
