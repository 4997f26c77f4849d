/*
 * Looks for the path of a notes.ini in registry values, in the arguments of shortcut files and in
 * fixed folders below two given bases. The searches share no state, so a caller may combine them
 * in the order it wants. The registry search hands back the value as it stands, without looking
 * for the file, so its caller has to check the path; the other two look at the file system before
 * they answer. resolveNotesShortcut judges a single shortcut, and searchFolder decides which one
 * counts and how deep to go.
 */
#include "TRMANotesHelper/helper/NotesIniDiscovery.h"

#include <optional>
#include <vector>

#include "TRMANotesHelper/helper/CommandLine.h"
#include "TRMANotesHelper/helper/NotesVersionOrder.h"
#include "TRMANotesHelper/shortcut/ShellLink.h"
#include "platform/os/Files.h"
#include "platform/registry/Key.h"
#include "platform/registry/ValueBytes.h"
#include "utils/PathUtils.h"

namespace {

constexpr std::u16string_view kNotesKey = u"Software\\Lotus\\Notes";
constexpr std::u16string_view kIniPathValue = u"NotesIniPath";
constexpr std::size_t kValueBufferBytes = 520;
// Folder trees deeper than this are not searched further (a loop of links would never end).
constexpr int kMaxFolderDepth = 32;

std::optional<std::u16string> readIniPath(registry::RootKey root, std::u16string_view path) {
    return registry::readTerminatedText(root, path, kIniPathValue, kValueBufferBytes);
}

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool endsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    text.remove_prefix(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (lower(text[i]) != lower(suffix[i]))
            return false;
    return true;
}

// The client's program after a folder separator of either kind (shortcuts hold Windows paths).
bool startsNotesClient(std::u16string_view target) {
    // The separator keeps longer names out: "C:\Notes\mynotes.exe" ends with "notes.exe" but not
    // with "\notes.exe". "nlnotes.exe" needs its own entry for the same reason, and a bare
    // "notes.exe" without a folder does not match.
    for (const std::u16string_view program : {u"nlnotes.exe", u"notes.exe"})
        for (const char16_t separator : {u'\\', u'/'})
            if (endsWithNoCase(target, std::u16string(1, separator) + std::u16string(program)))
                return true;
    return false;
}

bool isRegularFile(const std::u16string& path) {
    os::FileInfo info;
    return os::fileInfo(path, info) == os::ERROR_SUCCESS_ && info.isRegularFile;
}

// Looks at the folder's own shortcuts before it enters a subfolder, so a shortcut higher up wins
// over a deeper one. A folder that cannot be listed counts as one without shortcuts.
std::u16string searchFolder(const std::u16string& folder, bool recursive, int depth) {
    std::vector<std::u16string> names;
    if (os::listDirectory(folder, names) != os::ERROR_SUCCESS_)
        return {};
    for (const auto& name : names) {
        if (!endsWithNoCase(name, u".lnk"))
            continue;
        const auto shortcut = NotesIniDiscovery::resolveNotesShortcut(qvutils::join(folder, name));
        if (shortcut.isNotes && !shortcut.iniPath.empty() && os::exists(shortcut.iniPath))
            return shortcut.iniPath;
    }
    // The first folder has depth 0, so a folder at depth 32 still has its shortcuts read, but its
    // subfolders are left out.
    if (!recursive || depth >= kMaxFolderDepth)
        return {};
    for (const auto& name : names) {
        const std::u16string child = qvutils::join(folder, name);
        if (!os::isDirectory(child))
            continue;
        if (std::u16string found = searchFolder(child, true, depth + 1); !found.empty())
            return found;
    }
    return {};
}

} // namespace

std::u16string NotesIniDiscovery::findIniInRegistry() {
    registry::Key notes;
    std::vector<std::u16string> versions;
    if (registry::Key::open(registry::RootKey::CurrentUser, kNotesKey, true, notes) == os::ERROR_SUCCESS_)
        notes.enumSubkeys(versions);
    sortNewestVersionFirst(versions);
    for (const auto& version : versions) {
        const auto path = readIniPath(registry::RootKey::CurrentUser, std::u16string(kNotesKey) + u"\\" + version);
        // No value moves on to the next older version; an empty one leaves the loop. With "10.0"
        // empty and "9.0" filled, the key's own value is answered and "9.0" is not read.
        if (!path)
            continue;
        if (!path->empty())
            return *path;
        break;
    }
    return readIniPath(registry::RootKey::CurrentUser, kNotesKey).value_or(u"");
}

std::u16string NotesIniDiscovery::findIniInShortcuts(const std::u16string& folder, bool recursive) {
    if (folder.empty() || !os::isDirectory(folder))
        return {};
    return searchFolder(folder, recursive, 0);
}

std::vector<std::u16string> NotesIniDiscovery::findIniInLinuxFolders(const std::u16string& home,
                                                                    const std::u16string& addOns) {
    std::vector<std::u16string> found;
    const std::pair<const std::u16string*, std::u16string_view> places[] = {
        {&home, u"notes/data"},    {&home, u"lotus/notes/data"}, {&addOns, u"hcl/notes"},
        {&addOns, u"ibm/notes"},   {&addOns, u"ibm/lotus/notes"},
    };
    for (const auto& [base, folder] : places) {
        const std::u16string ini = qvutils::join(qvutils::join(*base, folder), u"notes.ini");
        // An empty base is passed over, as the joined path would then not lie below the folder it
        // is meant for.
        if (!base->empty() && isRegularFile(ini))
            found.push_back(ini);
    }
    return found;
}

NotesIniDiscovery::NotesShortcut NotesIniDiscovery::resolveNotesShortcut(const std::u16string& path) {
    NotesShortcut result;
    ShellLink link;
    if (!isRegularFile(path) || !link.load(path) || !startsNotesClient(link.path()))
        return result;
    result.isNotes = true;
    // The first argument with a leading "=" decides: -x "=/a/My Notes/notes.ini" splits into two
    // arguments and gives /a/My Notes/notes.ini. A client shortcut without such an argument keeps
    // isNotes true and iniPath empty.
    for (const auto& argument : splitCommandLine(link.arguments()))
        if (!argument.empty() && argument.front() == u'=') {
            result.iniPath = argument.substr(1);
            break;
        }
    return result;
}
