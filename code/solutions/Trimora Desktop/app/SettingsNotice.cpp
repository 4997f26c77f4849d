/*
 * Builds the start-up notice from two checks: first the user's settings file, then each stored
 * profile. Each check yields a text that is empty when there is nothing to tell, and the texts are
 * joined as paragraphs.
 */
#include "app/SettingsNotice.h"

#include "platform/registry/Hive.h"
#include "settings/constants/StringResources.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"
#include "settingsnotice/SettingsSaveNotice.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"

namespace {

std::u16string settingsFileProblem(os::Win32Error firstUseSave) {
    registry::HiveKey content;
    // A read error takes precedence over a failed first save, so the settings file adds one
    // paragraph at most.
    if (const os::Win32Error error = registry::Hive::read(registry::RootKey::CurrentUser, content);
        error != os::ERROR_SUCCESS_)
        return SettingsSaveNotice::unreadableText(error);
    return firstUseSave == os::ERROR_SUCCESS_ ? std::u16string() : SettingsSaveNotice::saveFailedText(firstUseSave);
}

std::u16string profileProblem(TRMProfileLoaderJSON& profiles, const std::u16string& name) {
    // Filled in by checkFile() and used for the Unreadable state alone; the other states have
    // fixed reasons.
    os::Win32Error readError = os::ERROR_SUCCESS_;
    std::u16string reason;
    switch (profiles.checkFile(name, readError)) {
    case TRMProfileLoaderJSON::FileState::Readable: return {};
    case TRMProfileLoaderJSON::FileState::Unreadable: reason = systemReasonText(readError); break;
    case TRMProfileLoaderJSON::FileState::Empty: reason = loadString(IDS_PROFILE_FILE_EMPTY); break;
    case TRMProfileLoaderJSON::FileState::TooLarge: reason = loadString(IDS_PROFILE_FILE_TOO_LARGE); break;
    case TRMProfileLoaderJSON::FileState::NotAProfile: reason = loadString(IDS_PROFILE_FILE_NOT_A_PROFILE); break;
    }
    return formatMessage(loadString(IDS_PROFILE_NOT_READ), {name, reason});
}

void addParagraph(std::u16string& text, const std::u16string& paragraph) {
    if (paragraph.empty())
        return;
    if (!text.empty())
        text += u"\n\n";
    text += paragraph;
}

} // namespace

// The flag is set from the settings file's text before profiles are added: a notice about profiles
// alone leaves it false, so a later failed save is still told. This needs text_ declared ahead of
// toldNotSaved_.
SettingsNotice::SettingsNotice(TRMProfileLoaderJSON& profiles, os::Win32Error firstUseSave)
    : text_(settingsFileProblem(firstUseSave)), toldNotSaved_(!text_.empty()) {
    for (const auto& name : profiles.enumerate())
        addParagraph(text_, profileProblem(profiles, name));
}
