// The settings of the Notes context as the add-in reads them afresh at load, for the settings
// page, at every mail and for every attachment run: the profiles reloaded with the built-in
// default profile's name (loadAttachmentProfiles), and the registry values of the desktop
// program's "\Notes" subkey.
#pragma once

#include <memory>

#include "Outlook Addin/settingspage/AttachmentSettings.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/IProfileProvider.h"

std::unique_ptr<PPSettings> readNotesSettings(const std::shared_ptr<IProfileProvider>& profiles);
