/*
 * Opens the attachment settings page on freshly loaded Outlook settings and profiles, and stores
 * the result only if the page is confirmed.
 */
#include "Outlook Addin/settingspage/AttachmentSettings.h"

#include "Outlook Addin/settingspage/IAttachmentSettingsPage.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"

std::shared_ptr<IProfileProvider> loadAttachmentProfiles() {
    auto provider = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
    provider->reload(TRMDefaultProfileName());
    return provider;
}

bool showAttachmentSettings(IAttachmentSettingsPage& page) {
    const auto profiles = loadAttachmentProfiles();
    PPSettings settings(SettingsTypeOutlook, profiles);
    // Any answer but 1 returns before save(), so changes made on the page are not stored here.
    if (page.doModal(settings, profiles, false) != 1)
        return false;
    settings.save();
    return true;
}
