/*
 * Lists a folder's entries by name, reads the status of each, and returns the joined paths of
 * those of the wanted kind. Both public functions share this one pass and differ only in the flag
 * they give it.
 */
#include "TRMAOfficeRibbonAddin/utils/FolderListing.h"

#include "TRMAOfficeRibbonAddin/utils/SystemErrors.h"
#include "platform/os/Files.h"
#include "utils/PathUtils.h"

namespace {

std::vector<std::u16string> listEntries(const std::u16string& folder, bool directories) {
    std::vector<std::u16string> names;
    if (const os::Win32Error e = os::listDirectory(folder, names); e != os::ERROR_SUCCESS_)
        throwFileError(e, "Cannot list", folder);
    std::vector<std::u16string> paths;
    for (const auto& name : names) {
        const std::u16string path = qvutils::join(folder, name);
        os::FileInfo info;
        // One unreadable entry ends the whole listing with an exception, so a caller never gets a
        // partial list.
        if (const os::Win32Error e = os::fileInfo(path, info); e != os::ERROR_SUCCESS_)
            throwFileError(e, "Cannot list", path);
        // Entries that are neither folders nor regular files appear in neither listing.
        if (directories ? info.isDirectory : info.isRegularFile)
            paths.push_back(path);
    }
    return paths;
}

} // namespace

std::vector<std::u16string> listDirectories(const std::u16string& folder) { return listEntries(folder, true); }

std::vector<std::u16string> listFiles(const std::u16string& folder) { return listEntries(folder, false); }
