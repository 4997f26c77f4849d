// Toolkit-free controller of the "Manage Profiles" dialog: lists the profiles (the built-in one
// first), opens the profile editor for New, Edit and Duplicate through the editor proxy, stores
// what the editor confirmed and deletes profiles. Row 0, the built-in profile, can be
// duplicated but neither edited nor deleted. A change the store refuses is reported through the
// view and leaves the list and the selection on a listed profile.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "profiles/ISettingsProfileManagerView.h"
#include "settings/profiles/IProfileProvider.h"
#include "settings/profiles/ISettingsProfileView.h"
#include "settings/profiles/ITRMSettingsProfileEditorProxy.h"

class TRMSettingsProfileManagerController {
public:
    // View, proxy and editor view are not owned and must outlive the controller.
    TRMSettingsProfileManagerController(std::shared_ptr<IProfileProvider> provider, ISettingsProfileManagerView& view,
                                        ITRMSettingsProfileEditorProxy& editorProxy, ISettingsProfileView& editorView);
    virtual ~TRMSettingsProfileManagerController() = default;

    // Shows the dialog; its result.
    int run();
    void initialize();
    void refresh();
    void select(int index);
    void selectionChanged(int index);
    // index -1 makes a new profile; isCopy stores the result as a new profile named after row
    // index with the suffix (repeated until the name is not listed).
    void editProfile(int index, bool isCopy, const std::u16string& suffix);
    void duplicateProfile(int index);
    void deleteProfile(int index);

    const std::vector<std::u16string>& names() const { return names_; }

private:
    bool isRow(int index) const { return index >= 0 && static_cast<std::size_t>(index) < names_.size(); }
    // Refreshes and selects the row of the name, or row 0 when it is not listed.
    void refreshAndSelect(const std::u16string& name);

    std::shared_ptr<IProfileProvider> provider_;
    ISettingsProfileManagerView& view_;
    std::vector<std::u16string> names_;
    ITRMSettingsProfileEditorProxy& editorProxy_;
    ISettingsProfileView& editorView_;
};
