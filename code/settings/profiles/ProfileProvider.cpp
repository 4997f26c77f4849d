/*
 * Serves profiles from a map in which a null pointer marks a stored profile that is listed but not
 * read yet. A reload fills the map, and getProfile swaps a null for the loaded object. Renaming,
 * saving and deleting go to the loader first and touch the map only once that has succeeded, so a
 * failure leaves both as they were.
 */
#include "settings/profiles/ProfileProvider.h"

#include "settings/constants/ProfileStoreConstants.h"
#include "settings/profiles/TRMDefaultProfile.h"

namespace {
const std::u16string& builtInKey() {
    static const std::u16string key(builtInProfileKey);
    return key;
}
} // namespace

ProfileProvider::ProfileProvider(std::shared_ptr<ITRMProfileLoader> loader) : loader_(std::move(loader)) {}

void ProfileProvider::reload(const ITRMDefaultProfileName& defaultName) {
    profiles_.clear();
    profiles_[builtInKey()] = std::make_shared<TRMDefaultProfile>();
    // A stored file named like the built-in key must not take the built-in profile's place
    // (getDefaultProfile would then have nothing to give).
    for (const auto& name : loader_->enumerate())
        if (name != builtInKey())
            profiles_[name] = nullptr;
    defaultDisplayName_ = defaultName.getName();
}

std::shared_ptr<ITRMSettingsProfile> ProfileProvider::getProfile(const std::u16string& name) {
    auto it = profiles_.find(name);
    if (it == profiles_.end())
        return nullptr;
    // The loader never returns null, so each entry is read once and later calls share the same
    // object.
    if (!it->second)
        it->second = loader_->load(name);
    return it->second;
}

std::shared_ptr<ITRMSettingsProfile> ProfileProvider::getDefaultProfile() {
    // Uses find because operator[] would insert a null entry, and listProfileNames takes a
    // non-empty map for a finished reload.
    auto it = profiles_.find(builtInKey());
    return it == profiles_.end() ? nullptr : it->second;
}

std::vector<std::u16string> ProfileProvider::listProfileNames() {
    std::vector<std::u16string> names;
    if (profiles_.empty())
        return names;  // not reloaded yet
    names.reserve(profiles_.size());
    names.push_back(defaultDisplayName_);
    for (const auto& [name, profile] : profiles_)
        if (name != builtInKey())
            names.push_back(name);
    return names;
}

bool ProfileProvider::renameProfile(const std::u16string& oldName, const std::u16string& newName) {
    if (!loader_->rename(oldName, newName))
        return false;
    if (oldName == newName)
        return true;
    std::shared_ptr<ITRMSettingsProfile> moved;
    auto it = profiles_.find(oldName);
    if (it != profiles_.end()) {
        moved = it->second;
        profiles_.erase(it);
    }
    // An unread profile moves as null and is read under its new name later. An entry already there
    // is replaced, as in the store.
    profiles_[newName] = moved;
    return true;
}

void ProfileProvider::saveProfile(const std::u16string& name, const std::shared_ptr<ITRMSettingsProfile>& profile) {
    loader_->save(name, profile);
    profiles_[name] = profile;
}

bool ProfileProvider::deleteProfile(const std::u16string& name) {
    if (!loader_->remove(name))
        return false;
    profiles_.erase(name);
    return true;
}

bool ProfileProvider::profileExists(const std::u16string& name) {
    // Asks the loader, not the map, so the answer for stored names does not hang on the last
    // reload.
    return loader_->exists(name) || name == defaultDisplayName_;
}

bool ProfileProvider::canHoldName(const std::u16string& name) const { return loader_->canHoldName(name); }
