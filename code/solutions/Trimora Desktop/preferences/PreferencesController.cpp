/*
 * Carries the preferences between two settings objects and the view: initialize() fills the view,
 * the change handlers keep the examples and enabled states in step, and ok() writes the values
 * back. The view holds the edited state, so handlers read it from there and the settings stay
 * untouched until ok().
 */
#include "preferences/PreferencesController.h"

#include "preferences/NameTextRules.h"
#include "settingsnotice/SettingsSaveNotice.h"

using NameRow = IPreferencesView::NameRow;

PreferencesController::PreferencesController(PPSettings& current, PPSettings& explorer, IPreferencesView& view)
    : current_(current), explorer_(explorer), view_(view) {}

void PreferencesController::initialize() {
    view_.setNameText(IPreferencesView::CopyRow, current_.getModifier());
    view_.setNameAfter(IPreferencesView::CopyRow, current_.getModifierAfter());
    view_.setNameText(IPreferencesView::BackupRow, current_.getModifierBackup());
    view_.setNameAfter(IPreferencesView::BackupRow, current_.getModifierAfterBackup());
    // Has to follow the four calls above, since it builds the example from the text and side now
    // in the view and checks both rows for OK.
    nameTextChanged(IPreferencesView::CopyRow);
    nameTextChanged(IPreferencesView::BackupRow);
    // The box means the opposite of the setting: ticked is the current time, the setting keeps the
    // original's. ok() inverts it again.
    view_.setCurrentDateTime(!current_.getOriginalDatetime());
    view_.setKeepOriginalFilenames(current_.getKeepOriginalFilenames());
    view_.setSuppressReplaceWarning(current_.getSuppressReplaceWarning());
    view_.setAlwaysUseWithExplorer(explorer_.getSuppressProfilePrompt());
    // Brings the dependent rows in line with the box just set.
    alwaysUseWithExplorerClicked();
}

void PreferencesController::nameTextChanged(NameRow row) {
    view_.setExample(row, nameTextExample(view_.getNameText(row), view_.getNameAfter(row)));
    updateOK();
}

void PreferencesController::namePositionChanged(NameRow row) {
    // The view already reports the new side here. Switching "Copy - " to after the name gives " -
    // Copy", and the example is then rebuilt from the moved text.
    view_.setNameText(row, moveNameTextSeparator(view_.getNameText(row), view_.getNameAfter(row)));
    nameTextChanged(row);
}

void PreferencesController::alwaysUseWithExplorerClicked() { view_.enableExplorerRows(view_.getAlwaysUseWithExplorer()); }

void PreferencesController::updateOK() {
    // One empty text is enough to block OK, as a copy or backup would then get the original's own
    // name. ok() does not check this again.
    view_.enableOK(!view_.getNameText(IPreferencesView::CopyRow).empty() &&
                   !view_.getNameText(IPreferencesView::BackupRow).empty());
}

void PreferencesController::ok() {
    current_.setModifier(view_.getNameText(IPreferencesView::CopyRow));
    current_.setModifierAfter(view_.getNameAfter(IPreferencesView::CopyRow));
    current_.setModifierBackup(view_.getNameText(IPreferencesView::BackupRow));
    current_.setModifierAfterBackup(view_.getNameAfter(IPreferencesView::BackupRow));
    SettingsSaveNotice::save(current_);
    current_.setOriginalDatetime(!view_.getCurrentDateTime());
    current_.setKeepOriginalFilenames(view_.getKeepOriginalFilenames());
    current_.setSuppressReplaceWarning(view_.getSuppressReplaceWarning());
    // Unticking the box leaves the Explorer's single-folder setting as it is; only ticking it
    // changes that.
    const bool always = view_.getAlwaysUseWithExplorer();
    explorer_.setSuppressProfilePrompt(always);
    // Explorer launches that ask nothing write beside the originals.
    if (always)
        explorer_.setSingleFolder(false);
}
