// The desktop program's string table: the English texts by id. Installed with setStringResources at
// start-up; ids it does not hold fall back to the settings texts, so one table serves every caller.
#pragma once

#include <string>

#include "settings/constants/StringResources.h"

class DesktopStringResources : public IStringResources {
public:
    std::u16string loadString(int id) const override;
};
