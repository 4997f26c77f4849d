// The attachment settings page the menu's first item opens, modal over the Notes settings.
#pragma once

#include <memory>

class PPSettings;
class IProfileProvider;

class IAttachmentSettingsPage {
public:
    virtual ~IAttachmentSettingsPage() = default;
    // 1 when the user closed it with OK (the settings then hold the new values).
    virtual int doModal(PPSettings& settings, std::shared_ptr<IProfileProvider> profiles, bool hideZip) = 0;
};
