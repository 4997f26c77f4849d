/*
 * Answers whether paths are folders and replaces folders by the files directly inside them.
 * expandFolders calls listFolderEntries for each folder and gathers its failures as text, so one
 * bad folder does not end the whole run.
 */
#include "workflow/common/FolderEntries.h"

#include "engine/errors/Exception.h"
#include "platform/os/Files.h"
#include "utils/PathUtils.h"

void stripPath(std::u16string& path) { path = qvutils::fileName(path); }

bool pathIsFolder(const std::u16string& path) { return os::isDirectory(path); }

void listFolderEntries(const std::u16string& folder, std::vector<std::u16string>* list, bool& hasSubfolders) {
    // Cleared before the checks, so the caller gets false even when nothing is listed.
    hasSubfolders = false;
    if (!list || !pathIsFolder(folder))
        return;
    std::vector<std::u16string> names;
    if (const os::Win32Error err = os::listDirectory(folder, names))
        throw IOException(new HRESULTErrorDetail(os::hresultFromWin32(err), folder));
    for (const std::u16string& name : names) {
        std::u16string path = qvutils::join(folder, name);
        if (pathIsFolder(path))
            hasSubfolders = true;
        else
            list->push_back(std::move(path));
    }
}

ExpandedPaths expandFolders(const std::vector<std::u16string>& paths, FolderFilesPlace place) {
    ExpandedPaths out;
    std::vector<std::u16string> folderFiles;
    // With InPlace the listing writes straight into out.files and folderFiles stays empty, which
    // makes the insert at the end do nothing.
    std::vector<std::u16string>& listed = place == FolderFilesPlace::InPlace ? out.files : folderFiles;
    for (const auto& path : paths) {
        if (!pathIsFolder(path)) {
            out.files.push_back(path);
            continue;
        }
        try {
            bool subfolders = false; // set anew by each listing
            listFolderEntries(path, &listed, subfolders);
            out.hasSubfolders = out.hasSubfolders || subfolders;
        } catch (const Exception& e) {
            // The listing throws before it appends anything, so a folder reported here has added
            // no files.
            out.unreadable += (out.unreadable.empty() ? u"" : u"\n") + e.getMessage();
        }
    }
    out.files.insert(out.files.end(), folderFiles.begin(), folderFiles.end());
    return out;
}
