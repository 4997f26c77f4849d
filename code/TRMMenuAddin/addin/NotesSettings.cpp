#include "TRMMenuAddin/addin/NotesSettings.h"

#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"

std::shared_ptr<IProfileProvider> loadNotesProfiles() {
    auto provider = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
    provider->reload(TRMDefaultProfileName());
    return provider;
}

std::unique_ptr<PPSettings> readNotesSettings(const std::shared_ptr<IProfileProvider>& profiles) {
    return std::make_unique<PPSettings>(SettingsTypeNotes, profiles);
}
