/*
 * Works out the user's and the machine's standard folders from environment variables, with fixed
 * fallbacks. XDG variables count only when they hold an absolute path; otherwise most lookups end
 * below homeFolder. The document and desktop lookups also read a settings file below
 * appDataFolder, so XDG_CONFIG_HOME affects them too. Nothing is cached, so a changed environment
 * shows in the next call.
 */
#include "platform/os/Files.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace os {

namespace {

// A relative value counts as unset: with XDG_DATA_HOME set to "data" the result is the home folder
// plus "/.local/share". The fallback must bring its own leading slash.
std::u16string envFolder(const char* name, const char16_t* fallbackBelowHome) {
    const char* value = std::getenv(name);
    if (value && *value == '/')
        return fromNativePath(value);
    return homeFolder() + fallbackBelowHome;
}

} // namespace

std::u16string homeFolder() {
    const char* home = std::getenv("HOME");
    return (home && *home) ? fromNativePath(home) : u"/root";
}

std::u16string currentDirectory() {
    std::string buffer(PATH_MAX, '\0');
    if (!::getcwd(buffer.data(), buffer.size()))
        return {};
    // Cut at the terminator getcwd wrote; otherwise the result would carry the buffer's trailing
    // zeros.
    buffer.resize(std::strlen(buffer.c_str()));
    return fromNativePath(buffer);
}

std::u16string programFile() {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminator and cuts silently, so a completely filled buffer may hold a
    // shortened path and is rejected.
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
        return {};
    buffer.resize(static_cast<std::size_t>(n));
    return fromNativePath(buffer);
}

std::u16string appDataFolder() { return envFolder("XDG_CONFIG_HOME", u"/.config"); }

std::u16string machineConfigFolder() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    if (dirs && *dirs == '/') {
        std::string first(dirs);
        // Only the first entry of the list is used: "/opt/xdg/:/etc/xdg" gives "/opt/xdg" once the
        // trailing slash is gone. The loop below keeps a lone "/".
        first = first.substr(0, first.find(':'));
        while (first.size() > 1 && first.back() == '/')
            first.pop_back();
        return fromNativePath(first);
    }
    return u"/etc/xdg";
}

namespace {

// A folder of the XDG user directories: the variable itself, then user-dirs.dirs, where the
// desktop keeps NAME="$HOME/..." lines, then the fallback below the home folder.
std::u16string xdgUserDirectory(const std::string& name, const char16_t* fallbackBelowHome) {
    if (const char* folder = std::getenv(name.c_str()); folder && *folder == '/')
        return fromNativePath(folder);
    std::string config;
    if (readWholeFile(appDataFolder() + u"/user-dirs.dirs", config, 1 << 20) == ERROR_SUCCESS_) {
        const std::string key = name + "=\"";
        const auto at = config.find(key);
        if (at != std::string::npos) {
            const auto end = config.find('"', at + key.size());
            std::string value = config.substr(at + key.size(), end - at - key.size());
            // The value "$HOME/Docs" loses its first five characters and becomes the home folder
            // plus "/Docs". A value that is neither this nor absolute falls through to the
            // fallback.
            if (value.rfind("$HOME", 0) == 0)
                return homeFolder() + fromNativePath(value.substr(5));
            if (!value.empty() && value[0] == '/')
                return fromNativePath(value);
        }
    }
    return homeFolder() + fallbackBelowHome;
}

} // namespace

std::u16string documentsFolder() { return xdgUserDirectory("XDG_DOCUMENTS_DIR", u"/Documents"); }

std::u16string desktopFolder() { return xdgUserDirectory("XDG_DESKTOP_DIR", u"/Desktop"); }

std::u16string localAppDataFolder() { return envFolder("XDG_DATA_HOME", u"/.local/share"); }

std::u16string startMenuFolder() { return localAppDataFolder() + u"/applications"; }

} // namespace os
