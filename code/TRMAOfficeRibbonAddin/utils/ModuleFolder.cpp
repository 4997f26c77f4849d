#include "TRMAOfficeRibbonAddin/utils/ModuleFolder.h"

#include <dlfcn.h>
#include <link.h>

#include "platform/os/Files.h"
#include "utils/PathUtils.h"

namespace {

// The path the dynamic linker loaded the library from; empty when it is not loaded. RTLD_NOLOAD
// finds a library that is loaded already and never loads one.
std::string loadedLibraryPath(const char* name) {
    void* handle = ::dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return {};
    const link_map* map = nullptr;
    std::string path;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
        path = map->l_name;
    ::dlclose(handle);
    return path;
}

} // namespace

std::u16string moduleFolder(std::optional<std::u16string_view> moduleName) {
    if (!moduleName)
        return qvutils::parent(os::programFile());
    const std::string name = os::nativePath(*moduleName);
    const std::string path = name.empty() ? std::string() : loadedLibraryPath(name.c_str());
    return path.empty() ? std::u16string() : qvutils::parent(os::fromNativePath(path));
}

std::string moduleFolder(const char* moduleName) {
    const std::u16string folder =
        moduleName ? moduleFolder(std::optional<std::u16string_view>(os::fromNativePath(moduleName))) : moduleFolder();
    return os::nativePath(folder);
}

std::u16string localAppDataFolder() { return os::localAppDataFolder(); }

std::u16string roamingAppDataFolder() { return os::appDataFolder(); }
