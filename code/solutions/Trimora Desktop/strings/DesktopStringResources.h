// The desktop program's string table (lang/<code>.txt, compiled in) in the user's language; ids it
// does not hold fall back to the settings' table, so one table serves every caller. Installed with
// setStringResources at start-up.
#pragma once

#include <string>

#include "i18n/ModuleStrings.h"
#include "settings/constants/StringResources.h"

// The program's own table (generated from lang/).
i18n::ModuleStrings& desktopStrings();

class DesktopStringResources : public IStringResources {
public:
    std::u16string loadString(int id) const override;
};
