/*
 * Saves first and renames second, and turns a failure of either into a message for showError. A
 * failed save arrives as an Exception, a failed rename as a false result.
 */
#include "profiles/StoreEditedProfile.h"

#include "engine/errors/Exception.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"

std::u16string storeEditedProfile(IProfileProvider& provider, const std::u16string& oldName,
                                  const std::u16string& newName, const std::shared_ptr<ITRMSettingsProfile>& profile,
                                  const std::function<void(const std::u16string& message)>& showError) {
    const std::u16string first = oldName.empty() ? newName : oldName;
    try {
        provider.saveProfile(first, profile);
    } catch (const Exception& e) {
        showError(formatMessage(loadString(IDS_PROFILE_NOT_SAVED), {first, e.getMessage()}));
        return {};
    }
    // A new profile ends here, because first was set to newName.
    if (first == newName)
        return newName;
    if (!provider.renameProfile(oldName, newName)) {
        showError(formatMessage(loadString(IDS_PROFILE_NOT_RENAMED), {oldName, newName}));
        return oldName;
    }
    return newName;
}
