/*
 * Owns at most one temporary folder, and a non-empty path_ is the sign that it does. create fills
 * the path and the live_ registration together; remove and keep both end that ownership, but only
 * remove deletes the folder. Moving an object passes the ownership on.
 */
#include "workflow/common/WorkFolder.h"

#include "engine/errors/ErrorDetail.h"
#include "platform/os/Files.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "workflow/common/Uuid.h"

namespace {

// Each attempt draws a new name; a temporary folder that refuses this many is not writable.
constexpr int kAttempts = 16;

} // namespace

WorkFolder::WorkFolder(WorkFolder&& other) noexcept : path_(std::move(other.path_)), live_(std::move(other.live_)) {
    // A moved-from string need not be empty; a path left here would make the other object's
    // destructor remove the folder that now belongs to this one.
    other.path_.clear();
}

WorkFolder& WorkFolder::operator=(WorkFolder&& other) noexcept {
    if (this != &other) {
        // The folder held so far goes first, since its path is about to be overwritten; the self
        // check keeps an object from deleting its own folder.
        remove();
        path_ = std::move(other.path_);
        live_ = std::move(other.live_);
        other.path_.clear();
    }
    return *this;
}

os::Win32Error WorkFolder::create() {
    remove();
    const std::u16string temp = os::tempDirectory();
    // This is the result when no random name can be drawn on the first attempt; later it holds the
    // last failure.
    os::Win32Error err = os::ERROR_ACCESS_DENIED;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const auto uuid = newUuidText();
        if (!uuid)
            break;
        const std::u16string folder = temp + u"TRM" + *uuid;
        // Copies of the user's documents: the folder is the user's alone, as the temporary
        // folder is on a desktop of one user.
        err = os::createDirectory(folder, 0700);
        if (err == os::ERROR_SUCCESS_) {
            path_ = folder;
            live_ = os::LiveTemporary(path_, os::LiveTemporary::Kind::Folder);
            return err;
        }
    }
    return err;
}

void WorkFolder::keep() {
    live_.release();
    // With the path empty, the destructor's remove returns at once and the folder stays.
    path_.clear();
}

void WorkFolder::remove() {
    if (path_.empty())
        return;
    live_.release();
    os::removeOwnFolderTree(path_, os::LiveTemporary::kFolderDepth);
    path_.clear();
}

// removeStaleTemporaries selects folders for deletion with this check, so it must change together
// with the names create builds.
bool WorkFolder::isWorkFolderName(std::u16string_view name) {
    if (name.size() != 39 || !name.starts_with(u"TRM"))
        return false;
    for (std::size_t i = 3; i < name.size(); ++i) {
        const char16_t c = name[i];
        // The hyphens of a UUID stand at 8, 13, 18 and 23, here moved on by the three letters of
        // "TRM".
        const bool dash = i == 11 || i == 16 || i == 21 || i == 26;
        if (dash ? c != u'-' : !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

std::u16string WorkFolder::failureText(const std::u16string& where, os::Win32Error err) {
    return formatMessage(loadString(IDS_WORK_FOLDER_FAILED),
                         {where, HRESULTErrorDetail(os::hresultFromWin32(err)).getDescription()});
}
