// The profile chooser of an Explorer optimise action: the profile to use and, for optimised
// copies and backups, the folder that receives them. A passive view of two controllers owned by
// the caller: ProfileDropdownController for the profile list and LocationDropdownController for
// the location list.
#pragma once

#include <memory>

#include "settings/object/ProfileDropdownController.h"
#include "ui/ComboBoxProfileDropdownView.h"
#include "ui/LocationList.h"
#include "ui/dialogs/CRMAwareDialog.h"
#include "workflow/saveoptions/IDirectoryChooserView.h"
#include "workflow/saveoptions/LocationDropdownController.h"

class QComboBox;
class QLabel;
class QPushButton;

class CChooseProfileDlg : public CRMAwareDialog, public ILocationDropdownView, public IDirectoryChooserView {
public:
    // The settings are those the location list edits (not owned): the folder in force in them is
    // the list's tooltip.
    CChooseProfileDlg(ShellAction action, const PPSettings& settings, QWidget* parent);

    // The controllers are the caller's and must outlive the dialog's run.
    void setControllers(LocationDropdownController* location, ProfileDropdownController* profiles);
    IProfileDropdownView& profileListView() { return profileListView_; }

    void addEntry(const std::u16string& text) override;
    void clear() override;
    void select(int entry) override;
    bool askRemoveMissingFolder(const std::u16string& folder) override;
    std::u16string pickFolder(const std::u16string& startFolder) override;

    void close() override;

    QComboBox* profileList() const { return profileList_; }
    LocationList* locationList() const { return locationList_; }
    QLabel* locationLabel() const { return locationLabel_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* profileList_;
    ComboBoxProfileDropdownView profileListView_;
    QLabel* locationLabel_;
    LocationList* locationList_;
    QPushButton* ok_;
    bool showsLocation_;
    LocationDropdownController* location_ = nullptr;
    ProfileDropdownController* profiles_ = nullptr;
    bool initialized_ = false;
};

// The chooser of an Explorer action over its settings (changed in memory) and the provider;
// kDialogOK or kDialogCancel.
int runProfileChooser(ShellAction action, PPSettings& settings, const std::shared_ptr<IProfileProvider>& provider);
