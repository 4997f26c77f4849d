#include "workflow/common/FolderEntries.h"

#include "engine/errors/Exception.h"
#include "platform/os/Files.h"
#include "utils/PathUtils.h"

void stripPath(std::u16string& path) { path = qvutils::fileName(path); }

bool pathIsFolder(const std::u16string& path) { return os::isDirectory(path); }

void listFolderEntries(const std::u16string& folder, std::vector<std::u16string>* list, bool& hasSubfolders) {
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
