// The "File Preferences" dialog: the texts added to the names of optimised copies and backups
// and on which side they go, the date, name and warning preferences, and the profile that
// Explorer actions use without asking. A passive view of PreferencesController; the Explorer
// profile list is driven by a ProfileDropdownController that the caller gives it.
#pragma once

#include <memory>

#include "preferences/IPreferencesView.h"
#include "preferences/PreferencesController.h"
#include "settings/object/ProfileDropdownController.h"
#include "ui/ComboBoxProfileDropdownView.h"
#include "ui/dialogs/CRMAwareDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class PreferencesDialog : public CRMAwareDialog, public IPreferencesView {
public:
    // The settings are the caller's; the dialog changes them in memory only (the name texts
    // excepted, which OK saves in the current context).
    PreferencesDialog(PPSettings& current, PPSettings& explorer, QWidget* parent);

    // The Explorer profile list; the controller is the caller's and drives profileListView().
    void setProfileDropdownController(ProfileDropdownController* controller) { profiles_ = controller; }
    IProfileDropdownView& profileListView() { return profileListView_; }

    std::u16string getNameText(NameRow row) const override;
    void setNameText(NameRow row, const std::u16string& text) override;
    bool getNameAfter(NameRow row) const override;
    void setNameAfter(NameRow row, bool after) override;
    void setExample(NameRow row, const std::u16string& text) override;
    bool getCurrentDateTime() const override;
    void setCurrentDateTime(bool on) override;
    bool getKeepOriginalFilenames() const override;
    void setKeepOriginalFilenames(bool on) override;
    bool getSuppressReplaceWarning() const override;
    void setSuppressReplaceWarning(bool on) override;
    bool getAlwaysUseWithExplorer() const override;
    void setAlwaysUseWithExplorer(bool on) override;
    void enableExplorerRows(bool on) override;
    void enableOK(bool on) override;

    void close() override;

    QLineEdit* nameText(NameRow row) const { return rows_[row].text; }
    QComboBox* namePosition(NameRow row) const { return rows_[row].position; }
    QLabel* example(NameRow row) const { return rows_[row].example; }
    QCheckBox* alwaysUseWithExplorerBox() const { return alwaysUse_; }
    QComboBox* profileList() const { return profileList_; }
    QPushButton* okButton() const { return ok_; }
    QLabel* helpLink() const { return helpLink_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QLineEdit* text;
        QComboBox* position;
        QLabel* example;
    };
    static Row makeRow();

    PreferencesController controller_;
    ProfileDropdownController* profiles_ = nullptr;
    Row rows_[2];
    QCheckBox* keepNames_;
    QCheckBox* currentDateTime_;
    QCheckBox* suppressWarning_;
    QCheckBox* alwaysUse_;
    QLabel* profileLabel_;
    QComboBox* profileList_;
    ComboBoxProfileDropdownView profileListView_;
    QLabel* placeLabel_;
    QLabel* place_;
    QLabel* helpLink_;
    QPushButton* ok_;
    bool initialized_ = false;
};

// What the main window's preferences command runs: both settings objects of the preferences
// (the context's and the Explorer context's), the dialog, and after OK the saves (Explorer
// first: the name texts and file flags are shared, and the context's values must win).
// True after OK.
bool runPreferences(SettingsType currentType, const std::shared_ptr<IProfileProvider>& provider, QWidget* parent);
