// "Trimora Email Settings": the attachment settings page of the mail add-ins, a modal dialog over
// a settings object in memory (its controller decides; this view only shows).
#pragma once

#include <map>
#include <memory>

#include "Outlook Addin/settingspage/AttachmentSettingsController.h"
#include "Outlook Addin/settingspage/IAttachmentSettingsPage.h"
#include "Outlook Addin/settingspage/IAttachmentSettingsView.h"
#include "ui/dialogs/CRMAwareDialog.h"

class QComboBox;
class QWidget;

class PageOutLookAttachment : public CRMAwareDialog, public IAttachmentSettingsView {
public:
    PageOutLookAttachment(PPSettings& settings, std::shared_ptr<IProfileProvider> profiles, bool hideZip,
                          QWidget* parent = nullptr);

    // IAttachmentSettingsView
    void setProfiles(const std::vector<std::u16string>& names, int selected) override;
    int selectedProfile() const override;
    bool isChecked(Control check) const override;
    void setChecked(Control check, bool on) override;
    std::u16string text(Control field) const override;
    void setText(Control field, const std::u16string& text) override;
    void enable(Control control, bool on) override;
    void hide(Control control) override;
    void warn(const std::u16string& text, Control focus) override;

    // The controls by id, for the tests.
    QWidget* control(Control id) const { return controls_.at(id); }
    // What OK does (the button's click).
    void pressOK();
    // The end of the session, or the close box: Cancel.
    void close() override;

private:
    template <class Widget>
    Widget* add(Control id, Widget* widget);

    AttachmentSettingsController controller_;
    std::map<int, QWidget*> controls_;
    QComboBox* profiles_ = nullptr;
};

// The page for the mail add-ins' settings buttons and menu items.
class AttachmentSettingsPage : public IAttachmentSettingsPage {
public:
    int doModal(PPSettings& settings, std::shared_ptr<IProfileProvider> profiles, bool hideZip) override;
};
