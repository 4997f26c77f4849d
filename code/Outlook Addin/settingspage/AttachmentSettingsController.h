// Toolkit-free controller of the attachment settings page: fills the page from the settings,
// keeps the zip fields enabled only while zipping is on, checks the numbers on OK and only then
// stores the page into the settings (in memory; the caller saves).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Outlook Addin/settingspage/IAttachmentSettingsView.h"
#include "settings/object/PPSettings.h"

class IProfileProvider;

class AttachmentSettingsController {
public:
    // Nothing is owned; settings and view must outlive the controller.
    AttachmentSettingsController(PPSettings& settings, std::shared_ptr<IProfileProvider> profiles, bool hideZip,
                                 IAttachmentSettingsView& view);

    void initialize();
    // "Enable zip compression" or "Use custom file extension" was clicked.
    void zipClicked();
    // OK: false (after a warning) while a number is refused; true once the settings hold the page.
    bool ok();

    // A field's text is a number when it is not empty and holds only decimal digits.
    static bool isNumber(const std::u16string& text);

private:
    bool checkNumbers();
    void store();

    PPSettings& settings_;
    std::shared_ptr<IProfileProvider> profiles_;
    bool hideZip_;
    IAttachmentSettingsView& view_;
    std::vector<std::u16string> profileNames_;
};
