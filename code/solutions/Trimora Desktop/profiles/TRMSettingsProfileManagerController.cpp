/*
 * Drives the dialog from names_, the list last read from the provider, whose positions are the
 * view's row numbers. A command checks its row against that list, lets the provider make the
 * change, then reads the list again and selects a row by name. Row numbers from before a change
 * may therefore mean another profile afterwards. Until initialize() or refresh() has run, the list
 * is empty and no row is accepted.
 */
#include "profiles/TRMSettingsProfileManagerController.h"

#include <algorithm>

#include "profiles/StoreEditedProfile.h"

#include "settings/constants/StringResources.h"
#include "settings/profiles/TRMUserSettingsProfile.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"

TRMSettingsProfileManagerController::TRMSettingsProfileManagerController(std::shared_ptr<IProfileProvider> provider,
                                                                         ISettingsProfileManagerView& view,
                                                                         ITRMSettingsProfileEditorProxy& editorProxy,
                                                                         ISettingsProfileView& editorView)
    : provider_(std::move(provider)), view_(view), editorProxy_(editorProxy), editorView_(editorView) {}

int TRMSettingsProfileManagerController::run() { return view_.showModal(); }

void TRMSettingsProfileManagerController::initialize() {
    refresh();
    select(0);
}

void TRMSettingsProfileManagerController::refresh() {
    names_ = provider_->listProfileNames();
    view_.showNames(names_);
}

// Updates the buttons itself, so they are right even if the view does not report a selection made
// by the program.
void TRMSettingsProfileManagerController::select(int index) {
    view_.select(index);
    selectionChanged(index);
}

void TRMSettingsProfileManagerController::selectionChanged(int index) {
    // With two names listed, only index 1 passes: 0 is the built-in profile, and -1 and 2 are no
    // rows.
    const bool userProfile = index > 0 && isRow(index);
    view_.enableEdit(userProfile);
    view_.enableDelete(userProfile);
}

void TRMSettingsProfileManagerController::duplicateProfile(int index) {
    editProfile(index, true, loadString(IDS_PROFILE_COPY_SUFFIX));
}

void TRMSettingsProfileManagerController::editProfile(int index, bool isCopy, const std::u16string& suffix) {
    // Only rows that are listed, and the built-in profile only to copy it.
    if (index != -1 && !isRow(index))
        return;
    if ((index == -1 && isCopy) || (index == 0 && !isCopy))
        return;

    // The editor gets a separate object filled from the stored profile, so a cancelled edit leaves
    // the stored one as it was.
    auto profile = std::make_shared<TRMUserSettingsProfile>();
    std::u16string name;
    if (index != -1) {
        name = names_[static_cast<std::size_t>(index)];
        const auto source = index == 0 ? provider_->getDefaultProfile() : provider_->getProfile(name);
        if (source)
            profile->assignFrom(source);
        if (isCopy) {
            // Adds the suffix at least once: "Default" becomes "Default (Copy)", or "Default
            // (Copy) (Copy)" if that is listed already.
            do
                name += suffix;
            while (std::find(names_.begin(), names_.end(), name) != names_.end());
        }
    }
    if (!editorProxy_.edit(&editorView_, name, profile, provider_))
        return;

    const bool existing = index != -1 && !isCopy;
    // A refused new profile or copy leaves the selection where the command started.
    const std::u16string before = index == -1 ? std::u16string() : names_[static_cast<std::size_t>(index)];
    // The empty old name makes a copy count as new, so its source is not renamed.
    const std::u16string stored =
        storeEditedProfile(*provider_, existing ? name : std::u16string(), editorProxy_.getName(),
                           editorProxy_.getProfile(), [this](const std::u16string& message) { view_.showStoreError(message); });
    refreshAndSelect(stored.empty() ? before : stored);
}

void TRMSettingsProfileManagerController::deleteProfile(int index) {
    if (index <= 0 || !isRow(index))
        return;
    // A copy, since refreshing replaces names_ while the name is still needed.
    const std::u16string name = names_[static_cast<std::size_t>(index)];
    if (!provider_->deleteProfile(name)) {
        view_.showStoreError(formatMessage(loadString(IDS_PROFILE_NOT_DELETED), {name}));
        refreshAndSelect(name);
        return;
    }
    refresh();
    select(0);
}

void TRMSettingsProfileManagerController::refreshAndSelect(const std::u16string& name) {
    refresh();
    const auto it = std::find(names_.begin(), names_.end(), name);
    select(it == names_.end() ? 0 : static_cast<int>(it - names_.begin()));
}
