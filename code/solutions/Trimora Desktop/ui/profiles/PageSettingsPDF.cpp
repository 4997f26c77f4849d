/*
 * Builds the PDF page by passing both callbacks to the common settings page and adding three check
 * boxes, kept as pointers for the sheet to read and set.
 */
#include "ui/profiles/PageSettingsPDF.h"
#include "strings/DesktopStringIds.h"
#include "ui/TableText.h"

#include <QCheckBox>

PageSettingsPDF::PageSettingsPDF(std::function<void()> onReady, std::function<void(bool)> onResizeToggled)
    : PageSettings(tableText(IDS_PAGE_PDF), std::move(onReady), std::move(onResizeToggled)),
      allowJPEGConversion(addCheckBox(tableText(IDS_ALLOW_JPEG_CONVERSION))),
      deletePrivateAppData(addCheckBox(tableText(IDS_DELETE_PRIVATE_DATA))),
      subsetEmbeddedFonts(addCheckBox(tableText(IDS_SUBSET_FONTS))) {}
