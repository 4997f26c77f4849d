#include "TRMANotesHelper/helper/NotesAddinInstaller.h"

#include <unistd.h>

#include "TRMANotesHelper/helper/NotesIniDiscovery.h"
#include "TRMANotesHelper/ini/ProfileFile.h"
#include "platform/os/Files.h"
#include "platform/registry/Hive.h"
#include "platform/registry/Key.h"
#include "platform/registry/ValueBytes.h"
#include "utils/TextSplit.h"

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
// else the user's own, when the user may write their hive. The user's key is opened only when it
// exists (recordUser makes it), so that a run that fails leaves nothing behind.
bool openRecordKey(registry::Key& key) {
    if (registry::Hive::isWritable(registry::RootKey::LocalMachine))
        return openMachineUsersKey(key);
    if (!registry::Hive::isWritable(registry::RootKey::CurrentUser))
        return false;
    (void)registry::Key::open(registry::RootKey::CurrentUser, kUsersKey, false, key);
    return true;
}

// Records the user in the key openRecordKey chose: the machine's, or the user's own, made now.
void recordUser(registry::Key& key, const std::u16string& sid, const std::u16string& ini) {
    if (!registry::Hive::isWritable(registry::RootKey::LocalMachine))
        (void)registry::Key::create(kUsersKey, key);
    key.setValue(sid, registry::REG_SZ, registry::szBytes(ini));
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

// A notes.ini that a search found: a file, or a link to one.
bool isIniFile(const std::u16string& path) {
    os::FileInfo info;
    return !path.empty() && os::fileInfo(path, info) == os::ERROR_SUCCESS_ && info.isRegularFile;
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

// The first notes.ini of the search order, then of the client's Linux folders; empty when there is
// none. Whether it may be written is the write's to say: a found file the user may not change is
// a failed write, not a missing notes.ini.
std::u16string findIniFile(const std::vector<NotesAddinInstaller::SearchMode>& order) {
    for (const auto mode : order)
        if (std::u16string ini = findIni(mode); isIniFile(ini))
            return ini;
    for (const auto& ini : NotesIniDiscovery::findIniInLinuxFolders(os::homeFolder(), u"/opt"))
        if (isIniFile(ini))
            return ini;
    return {};
}

// Where the install looked for a notes.ini, in its order.
std::u16string searchedPlaces(const std::vector<NotesAddinInstaller::SearchMode>& order) {
    using Mode = NotesAddinInstaller::SearchMode;
    std::u16string places;
    for (const auto mode : order)
        places += mode == Mode::Registry  ? u"the Notes client's registry key, "
                  : mode == Mode::Desktop ? u"the Notes shortcuts on the desktop, "
                                          : u"the Notes shortcuts in the Start menu, ";
    return places + u"~/notes/data, ~/lotus/notes/data, /opt/hcl/notes, /opt/ibm/notes and /opt/ibm/lotus/notes";
}

// Sets the message of a failed run, when one is wanted, and answers the exit code.
int fail(std::u16string* message, int code, std::u16string text) {
    if (message)
        *message = std::move(text);
    return code;
}

const std::u16string kNothingChanged = u" Nothing was changed.";

// The machine's install records the add-in and makes "NotesUsers"; an install for one user does
// neither.
std::u16string machineInstallNeeded(std::u16string_view what) {
    return std::u16string(what) + u" of " + registry::Hive::path(registry::RootKey::LocalMachine) +
           u": the Notes add-in is installed only by an install for every user (scripts/install run as root), "
           u"not by one for a single user. Install it so, then run TRMANotesHelper again." +
           kNothingChanged;
}

} // namespace

int NotesAddinInstaller::run(const std::vector<std::u16string>& arguments, std::u16string* message) {
    constexpr std::u16string_view kSearch = u"/search=";
    std::vector<SearchMode> order;
    for (const auto& argument : arguments) {
        const std::u16string text = lowered(argument);
        if (text == u"/uninstall")
            return uninstallAddin(message);
        if (text.starts_with(kSearch))
            for (const auto part : qvutils::splitText(std::u16string_view(text).substr(kSearch.size()), u",")) {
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
    return installAddin(order, message);
}

int NotesAddinInstaller::installAddin(const std::vector<SearchMode>& order, std::u16string* message) {
    const std::u16string sid = currentUserSid();
    if (sid.empty())
        return fail(message, NoUserSid, u"cannot tell which user runs it." + kNothingChanged);
    registry::Key users;
    if (!openRecordKey(users)) {
        if (registry::Hive::isWritable(registry::RootKey::LocalMachine))
            return fail(message, NoUsersKey, machineInstallNeeded(u"there is no key \"NotesUsers\" below SOFTWARE\\Alderwyn\\Trimora"));
        return fail(message, NoUsersKey,
                    u"cannot write this user's registry " + registry::Hive::path(registry::RootKey::CurrentUser) +
                        u"; make it (and its folder) writable for this user, then run TRMANotesHelper again." +
                        kNothingChanged);
    }
    std::uint32_t type = registry::REG_NONE;
    std::string recorded;
    // More than an empty text (its NUL alone): this user has the add-in already.
    if (users.queryValue(sid, type, recorded) == os::ERROR_SUCCESS_ && recorded.size() > 2)
        return Done;
    const std::u16string ini = findIniFile(order);
    if (ini.empty())
        return fail(message, NoNotesIni,
                    u"found no notes.ini for this user (looked in " + searchedPlaces(order) +
                        u"). Start the Notes client once so that it makes its notes.ini, then run TRMANotesHelper "
                        u"again." +
                        kNothingChanged);
    const std::u16string addin = readAddinPath();
    if (addin.empty())
        return fail(message, NoAddinPath, machineInstallNeeded(u"there is no \"NotesAddinPath\" below SOFTWARE\\Alderwyn\\Trimora"));
    std::u16string text = addinMenusWithout(ini, addin);
    if (!text.empty())
        text += u",";
    text += addin;
    // A file that was not changed records nobody: an uninstall would have nothing to take out.
    if (const os::Win32Error e = writeAddinMenus(ini, text); e != os::ERROR_SUCCESS_)
        return fail(message, IniNotWritten,
                    u"cannot write " + ini + u": " + os::systemMessageLine(e) +
                        u" Make it writable for this user (or free space on its disk), then run TRMANotesHelper "
                        u"again." +
                        kNothingChanged);
    recordUser(users, sid, ini);
    return Done;
}

int NotesAddinInstaller::uninstallAddin(std::u16string* message) {
    const std::u16string addin = readAddinPath();
    if (addin.empty())
        return fail(message, NoAddinPath, machineInstallNeeded(u"there is no \"NotesAddinPath\" below SOFTWARE\\Alderwyn\\Trimora"));
    const std::vector<registry::Key> keys = recordKeysToUninstall();
    if (keys.empty())
        return fail(message, NoUsersKey,
                    u"found no Notes add-in records that this user may remove (key \"NotesUsers\" below "
                    u"SOFTWARE\\Alderwyn\\Trimora): the add-in was never installed for this user, or root "
                    u"recorded it; root's /uninstall takes it out for every user." +
                        kNothingChanged);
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
    for (const auto part : qvutils::splitText(entry, u",")) {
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
    if (!isIniFile(iniPath))
        return os::ERROR_FILE_NOT_FOUND;
    if (!os::isWritableByUser(iniPath))
        return os::ERROR_ACCESS_DENIED;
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
