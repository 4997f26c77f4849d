// The settings of the mail add-ins: their profiles and settings objects, and the Outlook add-in's
// opener of the attachment settings page.
#pragma once

#include <memory>

#include "settings/object/PPSettings.h"

class IAttachmentSettingsPage;
class IProfileProvider;

// The profiles, loaded with the default profile's name.
std::shared_ptr<IProfileProvider> loadAttachmentProfiles();

// Runs the page over the Outlook settings (zip part shown) and saves them after OK; true then.
bool showAttachmentSettings(IAttachmentSettingsPage& page);
