#include "app/SettingsNotice.h"

#include "platform/registry/Hive.h"
#include "settings/constants/StringResources.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"

namespace {

std::u16string settingsFileProblem() {
    registry::HiveKey content;
    const os::Win32Error error = registry::Hive::read(registry::RootKey::CurrentUser, content);
    if (error == os::ERROR_SUCCESS_)
        return {};
    const std::u16string reason =
        error == registry::ERROR_BADDB ? loadString(IDS_SETTINGS_FILE_DAMAGED) : systemReasonText(error);
    return formatMessage(loadString(IDS_SETTINGS_NOT_SAVED),
                         {registry::Hive::path(registry::RootKey::CurrentUser), reason});
}

std::u16string profileProblem(TRMProfileLoaderJSON& profiles, const std::u16string& name) {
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

std::u16string SettingsNotice::text(TRMProfileLoaderJSON& profiles) {
    std::u16string text = settingsFileProblem();
    for (const auto& name : profiles.enumerate())
        addParagraph(text, profileProblem(profiles, name));
    return text;
}
