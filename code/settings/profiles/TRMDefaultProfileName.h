// The display name of the built-in profile from the program's string table (English "Default"),
// looked up at every call.
#pragma once

#include "settings/profiles/ITRMDefaultProfileName.h"

class TRMDefaultProfileName : public ITRMDefaultProfileName {
public:
    std::u16string getName() const override;
};
