/*
 * Shows the profiles and hands clicks and row changes to a controller, which in turn fills the
 * list, selects a row and enables buttons through the view methods. The slots and the first show
 * event use the controller without a null test, so setController must come before the dialog is
 * shown. runProfileManager keeps to that order.
 */
#include "ui/profiles/CTRMSettingsProfileManagerDlg.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/DialogIds.h"
#include "settings/profiles/TRMSettingsProfileEditorProxy.h"
#include "strings/DesktopStringIds.h"
#include "taskdialog/TRMMessageBox.h"
#include "ui/TableText.h"
#include "ui/WidgetHandle.h"
#include "ui/profiles/TRMSettingsProfileSheet.h"

CTRMSettingsProfileManagerDlg::CTRMSettingsProfileManagerDlg(QWidget* parent)
    : CRMAwareDialog(parent), list_(new QListWidget), new_(new QPushButton(tableText(IDS_NEW_PROFILE_BUTTON))), edit_(new QPushButton(tableText(IDS_EDIT_BUTTON))),
      duplicate_(new QPushButton(tableText(IDS_DUPLICATE_BUTTON))), delete_(new QPushButton(tableText(IDS_DELETE_BUTTON))), close_(new QPushButton(tableText(IDS_CLOSE))) {
    setWindowTitle(tableText(IDS_MANAGE_PROFILES_TITLE));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {new_, edit_, duplicate_, delete_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    auto* row = new QHBoxLayout(this);
    row->addWidget(list_, 1);
    row->addLayout(buttons);
    close_->setDefault(true);
    resize(420, 260);

    // Fires for changes made by code too, which is why showNames and select block the list's
    // signals. The row is -1 when none is current.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { controller_->selectionChanged(row); });
    // New passes -1 because no existing row is meant; Edit passes the current row, 0 for the first
    // profile.
    connect(new_, &QPushButton::clicked, this, [this] { controller_->editProfile(-1, false, {}); });
    connect(edit_, &QPushButton::clicked, this, [this] { controller_->editProfile(list_->currentRow(), false, {}); });
    connect(duplicate_, &QPushButton::clicked, this, [this] { controller_->duplicateProfile(list_->currentRow()); });
    connect(delete_, &QPushButton::clicked, this, [this] { controller_->deleteProfile(list_->currentRow()); });
    connect(close_, &QPushButton::clicked, this, [this] { done(kDialogOK); });
}

void CTRMSettingsProfileManagerDlg::showEvent(QShowEvent* event) {
    CRMAwareDialog::showEvent(event);
    if (!initialized_) {
        initialized_ = true;
        controller_->initialize();
    }
}

void CTRMSettingsProfileManagerDlg::showNames(const std::vector<std::u16string>& names) {
    const QSignalBlocker quiet(list_);  // the controller selects after listing
    list_->clear();
    for (const auto& name : names)
        list_->addItem(QString::fromStdU16String(name));
}

void CTRMSettingsProfileManagerDlg::enableEdit(bool on) { edit_->setEnabled(on); }

void CTRMSettingsProfileManagerDlg::enableDelete(bool on) { delete_->setEnabled(on); }

void CTRMSettingsProfileManagerDlg::select(int index) {
    // Keeps the controller's own selection from coming back as selectionChanged; the button states
    // therefore do not follow from this call.
    const QSignalBlocker quiet(list_);
    list_->setCurrentRow(index);
}

int CTRMSettingsProfileManagerDlg::showModal() {
    // Each modal run initializes the controller anew, while further show events within one run do
    // not.
    initialized_ = false;
    return DoModal();
}

void CTRMSettingsProfileManagerDlg::showStoreError(const std::u16string& message) {
    showMessageBox(handleOf(this), message, TaskDialogIconError);
}

void CTRMSettingsProfileManagerDlg::close() { done(kDialogOK); }

// QDialog calls this for the Escape key; without the override the dialog would end with its
// rejected code instead of the one Close gives.
void CTRMSettingsProfileManagerDlg::reject() { done(kDialogOK); }

// The dialog is made first because the sheet takes it as parent and the controller as its view.
// Only then can the controller be given back to it, and this must happen before run().
void runProfileManager(const std::shared_ptr<IProfileProvider>& provider, QWidget* parent) {
    CTRMSettingsProfileManagerDlg dialog(parent);
    TRMSettingsProfileEditorProxy proxy;
    TRMSettingsProfileSheet sheet(&dialog);
    auto controller = std::make_shared<TRMSettingsProfileManagerController>(provider, dialog, proxy, sheet);
    dialog.setController(controller);
    controller->run();
}
