// What settings objects are built from: a settings type and, optionally, the profile provider
// that the first use of a context needs.
#pragma once

#include <memory>

#include "settings/constants/SettingsType.h"
#include "settings/profiles/IProfileProvider.h"

struct SettingsContext {
    SettingsContext(SettingsType t, std::shared_ptr<IProfileProvider> p) : type(t), provider(std::move(p)) {}
    SettingsType type;
    std::shared_ptr<IProfileProvider> provider;
};
