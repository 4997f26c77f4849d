#include "TRMANotesHelper/helper/NotesAddinInstaller.h"

#include <unistd.h>

#include "TRMANotesHelper/helper/NotesIniDiscovery.h"
#include "TRMANotesHelper/ini/ProfileFile.h"
#include "platform/os/Files.h"
#include "platform/registry/Hive.h"
#include "platform/registry/Key.h"
#include "platform/registry/ValueBytes.h"

namespace {

constexpr std::u16string_view kProductKey = u"SOFTWARE\\Alderwyn\\Trimora";
constexpr std::u16string_view kAddinPathValue = u"NotesAddinPath";
constexpr std::u16string_view kUsersKey = u"SOFTWARE\\Alderwyn\\Trimora\\NotesUsers";
constexpr std::u16string_view kSection = u"Notes";
constexpr std::u16string_view kAddinMenus = u"AddinMenus";
// The buffers the values are read into: 260 characters of name, 520 bytes of data.
constexpr std::size_t kNameUnits = 260;
constexpr std::size_t kDataBytes = 520;

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string lowered(std::u16string_view text) {
    std::u16string result(text);
    for (char16_t& c : result)
        c = lower(c);
    return result;
}

std::vector<std::u16string_view> splitAt(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == text.npos ? text.npos : next - at));
        if (next == text.npos)
            return parts;
        at = next + 1;
    }
}

std::u16string readAddinPath() {
    return registry::readTerminatedText(registry::RootKey::LocalMachine, kProductKey, kAddinPathValue, kDataBytes)
        .value_or(u"");
}

// The machine's "NotesUsers", opened for writing; it must exist already (the installer made it).
bool openMachineUsersKey(registry::Key& key) {
    registry::Key existing;
    return registry::Key::open(registry::RootKey::LocalMachine, kUsersKey, true, existing) == os::ERROR_SUCCESS_ &&
           registry::Key::createForTest(registry::RootKey::LocalMachine, kUsersKey, key) == os::ERROR_SUCCESS_;
}

// Where this user's record goes: the machine's key where the process may change the machine
// hive, as the installer's key is writable to its users on the system the tool comes from;
// else the user's own.
bool openRecordKey(registry::Key& key) {
    if (registry::Hive::isWritable(registry::RootKey::LocalMachine))
        return openMachineUsersKey(key);
    return registry::Key::create(kUsersKey, key) == os::ERROR_SUCCESS_;
}

// The keys whose records an uninstall takes care of: the machine's where the process may change
// them, and the user's own, each when it exists.
std::vector<registry::Key> recordKeysToUninstall() {
    std::vector<registry::Key> keys;
    registry::Key key;
    if (registry::Hive::isWritable(registry::RootKey::LocalMachine) && openMachineUsersKey(key))
        keys.push_back(key);
    registry::Key existing;
    if (registry::Key::open(registry::RootKey::CurrentUser, kUsersKey, true, existing) == os::ERROR_SUCCESS_ &&
        registry::Key::create(kUsersKey, key) == os::ERROR_SUCCESS_)
        keys.push_back(key);
    return keys;
}

// A notes.ini the tool may change: a file (or a link to one) that the user may write.
bool isUsableIni(const std::u16string& path) {
    os::FileInfo info;
    return !path.empty() && os::fileInfo(path, info) == os::ERROR_SUCCESS_ && info.isRegularFile &&
           os::isWritableByUser(path);
}

std::u16string findIni(NotesAddinInstaller::SearchMode mode) {
    using Mode = NotesAddinInstaller::SearchMode;
    switch (mode) {
    case Mode::Registry: return NotesIniDiscovery::findIniInRegistry();
    case Mode::Desktop: return NotesIniDiscovery::findIniInShortcuts(os::desktopFolder(), false);
    case Mode::StartMenu: return NotesIniDiscovery::findIniInShortcuts(os::startMenuFolder(), true);
    }
    return {};
}

// The first notes.ini of the search order, then of the client's Linux folders, that the tool may
// change; empty when there is none.
std::u16string findUsableIni(const std::vector<NotesAddinInstaller::SearchMode>& order) {
    for (const auto mode : order)
        if (std::u16string ini = findIni(mode); isUsableIni(ini))
            return ini;
    for (const auto& ini : NotesIniDiscovery::findIniInLinuxFolders(os::homeFolder(), u"/opt"))
        if (isUsableIni(ini))
            return ini;
    return {};
}

} // namespace

int NotesAddinInstaller::run(const std::vector<std::u16string>& arguments) {
    constexpr std::u16string_view kSearch = u"/search=";
    std::vector<SearchMode> order;
    for (const auto& argument : arguments) {
        const std::u16string text = lowered(argument);
        if (text == u"/uninstall")
            return uninstallAddin();
        if (text.starts_with(kSearch))
            for (const auto part : splitAt(std::u16string_view(text).substr(kSearch.size()), u',')) {
                if (part == u"registry")
                    order.push_back(SearchMode::Registry);
                else if (part == u"desktop")
                    order.push_back(SearchMode::Desktop);
                else if (part == u"startmenu")
                    order.push_back(SearchMode::StartMenu);
            }
    }
    if (order.empty())
        order.push_back(SearchMode::Registry);
    return installAddin(order);
}

int NotesAddinInstaller::installAddin(const std::vector<SearchMode>& order) {
    const std::u16string sid = currentUserSid();
    if (sid.empty())
        return NoUserSid;
    registry::Key users;
    if (!openRecordKey(users))
        return NoUsersKey;
    std::uint32_t type = registry::REG_NONE;
    std::string recorded;
    // More than an empty text (its NUL alone): this user has the add-in already.
    if (users.queryValue(sid, type, recorded) == os::ERROR_SUCCESS_ && recorded.size() > 2)
        return Done;
    const std::u16string ini = findUsableIni(order);
    if (ini.empty())
        return NoNotesIni;
    const std::u16string addin = readAddinPath();
    if (addin.empty())
        return NoAddinPath;
    std::u16string text = addinMenusWithout(ini, addin);
    if (!text.empty())
        text += u",";
    text += addin;
    // A file that was not changed records nobody: an uninstall would have nothing to take out.
    if (writeAddinMenus(ini, text) != os::ERROR_SUCCESS_)
        return IniNotWritten;
    users.setValue(sid, registry::REG_SZ, registry::szBytes(ini));
    return Done;
}

int NotesAddinInstaller::uninstallAddin() {
    const std::u16string addin = readAddinPath();
    if (addin.empty())
        return NoAddinPath;
    const std::vector<registry::Key> keys = recordKeysToUninstall();
    if (keys.empty())
        return NoUsersKey;
    for (const registry::Key& users : keys) {
        std::vector<registry::Value> values;
        users.enumValues(values);
        std::vector<std::u16string> done;
        for (const auto& value : values) {
            if (value.name.size() >= kNameUnits || value.type != registry::REG_SZ)
                continue;
            // A value without its NUL is not taken for a path (and its record stays).
            const auto ini = registry::terminatedText(value.type, value.data, kDataBytes);
            if (!ini)
                continue;
            if (!ini->empty())
                writeAddinMenus(*ini, addinMenusWithout(*ini, addin));
            done.push_back(value.name);
        }
        for (const auto& name : done)
            users.deleteValue(name);
    }
    return Done;
}

std::u16string NotesAddinInstaller::addinMenusWithout(const std::u16string& iniPath, const std::u16string& addinPath) {
    ProfileFile file;
    if (ProfileFile::load(iniPath, file) != os::ERROR_SUCCESS_)
        return {};
    const std::u16string entry = file.getString(kSection, kAddinMenus).value_or(u"");
    std::u16string result;
    bool first = true;
    for (const auto part : splitAt(entry, u',')) {
        if (part == addinPath)
            continue;
        if (!first)
            result += u",";
        result += part;
        first = false;
    }
    return result;
}

os::Win32Error NotesAddinInstaller::writeAddinMenus(const std::u16string& iniPath, const std::u16string& text) {
    if (!isUsableIni(iniPath))
        return os::exists(iniPath) ? os::ERROR_ACCESS_DENIED : os::ERROR_FILE_NOT_FOUND;
    ProfileFile file;
    if (os::Win32Error e = ProfileFile::load(iniPath, file))
        return e;
    const std::string before = file.bytes();
    if (os::Win32Error e = file.setString(kSection, kAddinMenus, text.empty() ? std::nullopt : std::optional(text)))
        return e;
    return file.bytes() == before ? os::ERROR_SUCCESS_ : file.save(iniPath);
}

std::u16string NotesAddinInstaller::currentUserSid() {
    const std::string sid = "S-1-22-1-" + std::to_string(::getuid());
    return std::u16string(sid.begin(), sid.end());
}
