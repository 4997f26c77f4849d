/*
 * Takes the larger screen side undivided: 1280 by 800 gives 1280.
 */
#include "workflow/adapters/JPEGSettingsAdapter.h"

#include <algorithm>

int JPEGSettingsAdapter::documentDotsPerInch() const {
    return std::max(pictures().screenWidth, pictures().screenHeight);
}
