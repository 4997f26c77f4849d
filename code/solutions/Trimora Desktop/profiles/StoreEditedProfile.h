// Storing what the profile editor confirmed, as the profile manager and the main window do it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "settings/profiles/IProfileProvider.h"

// A new profile (empty old name) is saved under its name. An existing one is saved under its old
// name first, so that a refused rename loses none of the changes, and then renamed. Each refusal
// is told through showError. Returns the name the profile is stored under now; empty when
// nothing could be saved.
std::u16string storeEditedProfile(IProfileProvider& provider, const std::u16string& oldName,
                                  const std::u16string& newName, const std::shared_ptr<ITRMSettingsProfile>& profile,
                                  const std::function<void(const std::u16string& message)>& showError);
