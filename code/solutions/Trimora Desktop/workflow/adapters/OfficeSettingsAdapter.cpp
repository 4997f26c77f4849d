/*
 * Derives the document resolution by integer division: 1023 gives 127.
 */
#include "workflow/adapters/OfficeSettingsAdapter.h"

#include <algorithm>

int OfficeSettingsAdapter::documentDotsPerInch() const {
    const ImageSettings& p = pictures();
    return std::max(p.screenWidth, p.screenHeight) / 8;
}
