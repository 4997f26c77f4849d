/*
 * Lays out a profile list and a location list and forwards the user's choices to two controllers,
 * which fill the lists through the view interfaces. runProfileChooser fixes the order: dialog
 * first, then the controllers that refer to it, then setControllers, then the modal run. The first
 * show event refreshes the lists, and OK closes the dialog only if the location, where one is
 * used, passes its check.
 */
#include "ui/chooser/CChooseProfileDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "profiles/ChooseProfileTexts.h"
#include "services/DesktopServices.h"
#include "services/DialogIds.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "taskdialog/TRMMessageBox.h"
#include "ui/TableText.h"
#include "ui/WidgetHandle.h"

// profileListView_ wraps *profileList_, so the combo box must stay declared before it. The
// tooltip's lambda holds the settings by reference and reads the folder when called, so the
// settings must outlive the dialog.
CChooseProfileDlg::CChooseProfileDlg(ShellAction action, const PPSettings& settings, QWidget* parent)
    : CRMAwareDialog(parent), profileList_(new QComboBox), profileListView_(*profileList_), locationLabel_(new QLabel),
      locationList_(new LocationList([&settings] { return settings.getSingleFolderPath(); })) {
    const ChooseProfileTexts texts = chooseProfileTexts(action);
    setWindowTitle(QString::fromStdU16String(texts.caption));
    // An empty location label marks an action that writes to no chosen folder; it hides the second
    // row and skips the folder check.
    showsLocation_ = !texts.locationLabel.empty();
    locationLabel_->setText(QString::fromStdU16String(texts.locationLabel));
    locationLabel_->setBuddy(locationList_);

    auto* profileLabel = new QLabel(tableText(IDS_OPTIMIZE_PROFILE_LABEL));
    profileLabel->setBuddy(profileList_);
    auto* grid = new QGridLayout;
    grid->addWidget(profileLabel, 0, 0);
    grid->addWidget(profileList_, 0, 1);
    grid->addWidget(locationLabel_, 1, 0);
    grid->addWidget(locationList_, 1, 1);
    grid->setColumnStretch(1, 1);
    profileList_->setMinimumWidth(240);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The location widgets are hidden, not left out, so the controller can fill the list for every
    // action.
    locationLabel_->setHidden(!showsLocation_);
    locationList_->setHidden(!showsLocation_);

    // activated fires for the user's choice only, so select and other changes made by code do not
    // come back to the controllers.
    connect(profileList_, &QComboBox::activated, this, [this](int row) {
        if (profiles_)
            profiles_->onSelectionChanged(row);
    });
    connect(locationList_, &QComboBox::activated, this, [this](int entry) {
        if (location_)
            location_->onBrowseSelected(entry);
    });
    // Only the actions that write copies or backups use the place, so only they check it.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The tests run left to right and stop at the first that holds, so validateFolder runs
        // only when a location is shown and has a controller. If it returns false, the dialog
        // stays open for another choice.
        if (!showsLocation_ || !location_ || location_->validateFolder())
            done(kDialogOK);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(kDialogCancel); });
}

// Separate from the constructor because the controllers are built from the finished dialog. Until
// this is called the pointers are null, which the handlers test for.
void CChooseProfileDlg::setControllers(LocationDropdownController* location, ProfileDropdownController* profiles) {
    location_ = location;
    profiles_ = profiles;
}

// Only the first show fills the lists; showing the dialog again must not discard what the user has
// chosen.
void CChooseProfileDlg::showEvent(QShowEvent* event) {
    CRMAwareDialog::showEvent(event);
    if (initialized_)
        return;
    initialized_ = true;
    if (location_)
        location_->refresh();
    if (profiles_)
        profiles_->refresh();
}

void CChooseProfileDlg::addEntry(const std::u16string& text) { locationList_->addLocation(text); }

void CChooseProfileDlg::clear() { locationList_->clearLocations(); }

void CChooseProfileDlg::select(int entry) { locationList_->setCurrentIndex(entry); }

// There is no Cancel button and No is the default, so the entry is removed only on an explicit
// Yes.
bool CChooseProfileDlg::askRemoveMissingFolder(const std::u16string& folder) {
    const std::u16string text = formatMessage(loadString(IDS_FOLDER_MISSING_REMOVE), {folder});
    return showMessageBox(handleOf(this), text, TaskDialogIconQuestion, {.cancel = false, .yes = true, .no = true},
                          kDialogNo) == kDialogYes;
}

// Uses the shared file dialog service with this dialog as the owner window.
std::u16string CChooseProfileDlg::pickFolder(const std::u16string& startFolder) {
    return askForFolder(*desktopServices().fileDialogs, handleOf(this), startFolder);
}

void CChooseProfileDlg::close() { done(kDialogCancel); }

// The dialog is passed twice to the location controller, as the list it fills and as the one that
// asks questions. Being declared first, it is destroyed last, after the controllers that refer to
// it. A result other than kDialogOK is returned as kDialogCancel.
int runProfileChooser(ShellAction action, PPSettings& settings, const std::shared_ptr<IProfileProvider>& provider) {
    CChooseProfileDlg dialog(action, settings, nullptr);
    LocationDropdownController location(settings, dialog, dialog);
    ProfileDropdownController profiles(settings, provider, dialog.profileListView());
    dialog.setControllers(&location, &profiles);
    return dialog.DoModal() == kDialogOK ? kDialogOK : kDialogCancel;
}
