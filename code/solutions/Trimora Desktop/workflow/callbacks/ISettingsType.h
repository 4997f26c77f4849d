// The run's settings context.
#pragma once

#include "settings/constants/SettingsType.h"

class ISettingsType {
public:
    virtual ~ISettingsType() = default;
    virtual SettingsType getSettingsType() const = 0;
};
