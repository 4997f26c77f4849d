/*
 * Looks the name up by string ID and stores nothing.
 */
#include "settings/profiles/TRMDefaultProfileName.h"

#include "settings/constants/StringResources.h"

std::u16string TRMDefaultProfileName::getName() const { return loadString(IDS_DEFAULT_PROFILE); }
