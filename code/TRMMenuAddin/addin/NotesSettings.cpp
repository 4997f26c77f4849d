/*
 * Builds a new settings object on each call, owned by the caller.
 */
#include "TRMMenuAddin/addin/NotesSettings.h"

std::unique_ptr<PPSettings> readNotesSettings(const std::shared_ptr<IProfileProvider>& profiles) {
    return std::make_unique<PPSettings>(SettingsTypeNotes, profiles);
}
