// Toolkit-free controller of the "File Preferences" dialog over the settings of the main
// window's context ("current") and of the Explorer context. It changes both in memory; on OK it
// saves the name texts of the current context itself, and the caller saves both objects after
// the dialog. The Explorer profile list has its own controller (ProfileDropdownController).
#pragma once

#include "preferences/IPreferencesView.h"
#include "settings/object/PPSettings.h"

class PreferencesController {
public:
    // Settings and view are not owned and must outlive the controller.
    PreferencesController(PPSettings& current, PPSettings& explorer, IPreferencesView& view);

    // Fills the dialog from the settings.
    void initialize();
    // The row's text was edited: its example and the OK button follow.
    void nameTextChanged(IPreferencesView::NameRow row);
    // The row's position list changed: the separator moves to the new side.
    void namePositionChanged(IPreferencesView::NameRow row);
    void alwaysUseWithExplorerClicked();
    // The user pressed OK.
    void ok();

private:
    void updateOK();

    PPSettings& current_;
    PPSettings& explorer_;
    IPreferencesView& view_;
};
