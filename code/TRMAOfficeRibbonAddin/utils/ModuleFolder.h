// Where a loaded module's file lies, and the user's application-data folders.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The folder (without a trailing "/") of a loaded shared library, found by its file name or
// soname ("libTRMAOfficeRibbonAddin.so"), or of the running program when no name is given; empty
// when no such library is loaded. The narrow twin takes and gives file-system bytes.
std::u16string moduleFolder(std::optional<std::u16string_view> moduleName = std::nullopt);
std::string moduleFolder(const char* moduleName);

// The known folders: local application data ($XDG_DATA_HOME, ~/.local/share) and roaming
// application data ($XDG_CONFIG_HOME, ~/.config); empty when they cannot be found.
std::u16string localAppDataFolder();
std::u16string roamingAppDataFolder();
