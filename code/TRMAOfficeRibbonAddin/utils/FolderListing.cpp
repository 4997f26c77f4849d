#include "TRMAOfficeRibbonAddin/utils/FolderListing.h"

#include <system_error>

#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "utils/PathUtils.h"

namespace {

[[noreturn]] void fail(os::Win32Error code, const std::u16string& path) {
    throw std::system_error(static_cast<int>(code), std::system_category(),
                            "Cannot list " + os::utf16ToUtf8(path).value_or("a folder"));
}

std::vector<std::u16string> listEntries(const std::u16string& folder, bool directories) {
    std::vector<std::u16string> names;
    if (const os::Win32Error e = os::listDirectory(folder, names); e != os::ERROR_SUCCESS_)
        fail(e, folder);
    std::vector<std::u16string> paths;
    for (const auto& name : names) {
        const std::u16string path = qvutils::join(folder, name);
        os::FileInfo info;
        if (const os::Win32Error e = os::fileInfo(path, info); e != os::ERROR_SUCCESS_)
            fail(e, path);
        if (directories ? info.isDirectory : info.isRegularFile)
            paths.push_back(path);
    }
    return paths;
}

} // namespace

std::vector<std::u16string> listDirectories(const std::u16string& folder) { return listEntries(folder, true); }

std::vector<std::u16string> listFiles(const std::u16string& folder) { return listEntries(folder, false); }
