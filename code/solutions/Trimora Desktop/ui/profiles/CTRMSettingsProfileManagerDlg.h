// The "Manage Profiles" dialog: the list of profiles with New, Edit, Duplicate and Delete, and
// Close. A passive view of TRMSettingsProfileManagerController.
#pragma once

#include <memory>

#include "profiles/TRMSettingsProfileManagerController.h"
#include "ui/dialogs/CRMAwareDialog.h"

class QListWidget;
class QPushButton;

class CTRMSettingsProfileManagerDlg : public CRMAwareDialog, public ISettingsProfileManagerView {
public:
    explicit CTRMSettingsProfileManagerDlg(QWidget* parent);

    void setController(std::shared_ptr<TRMSettingsProfileManagerController> controller) { controller_ = std::move(controller); }

    void showNames(const std::vector<std::u16string>& names) override;
    void enableEdit(bool on) override;
    void enableDelete(bool on) override;
    void select(int index) override;
    int showModal() override;
    void showStoreError(const std::u16string& message) override;

    // Both end the dialog as Close does.
    void close() override;
    void reject() override;

    QListWidget* list() const { return list_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* duplicateButton() const { return duplicate_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* closeButton() const { return close_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::shared_ptr<TRMSettingsProfileManagerController> controller_;
    QListWidget* list_;
    QPushButton* new_;
    QPushButton* edit_;
    QPushButton* duplicate_;
    QPushButton* delete_;
    QPushButton* close_;
    bool initialized_ = false;
};

// What the main window's profiles command runs: the manager with its editor over the provider.
void runProfileManager(const std::shared_ptr<IProfileProvider>& provider, QWidget* parent);
