/*
 * Turns an "https:" address into a local path by the longest registered namespace it begins with.
 * The first such address starts loadProviders, which hands each registry subkey to addProvider;
 * whole libraries go straight to addLibrary, while folder-scoped ones first pass through
 * addScopedLibrary and scopedNamespace, which rebuild the folder's path from ".dat" records. The
 * scan ends in libraries_ and excluded_, which resolve only reads. An address that cannot be
 * mapped comes back unchanged, but an error from a ".dat" file reaches the caller.
 */
#include "TRMAOfficeRibbonAddin/onedrive/OneDrivePathResolver.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "TRMAOfficeRibbonAddin/onedrive/OneDriveDatFile.h"
#include "TRMAOfficeRibbonAddin/onedrive/OneDriveIniFile.h"
#include "TRMAOfficeRibbonAddin/utils/FolderListing.h"
#include "TRMAOfficeRibbonAddin/utils/ModuleFolder.h"
#include "TRMAOfficeRibbonAddin/utils/RegistryKey.h"
#include "utils/PathUtils.h"

namespace {

constexpr std::u16string_view kProvidersKey = u"SOFTWARE\\SyncEngines\\Providers\\OneDrive";
// Folders nest far less deeply; a chain this long is a loop in a broken file.
constexpr std::size_t kMaxFolderChain = 256;

// Folds ASCII letters only, so "É" and "é" in two namespaces stay different. One unit gives one
// unit, which keeps prefix lengths valid.
char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char16_t x, char16_t y) { return upper(x) == upper(y); });
}

bool startsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool isAlnum(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The folder id of a folder-scoped library's subkey name: ^([A-Za-z0-9]{32})(\+[0-9]+)?$.
std::u16string scopedFolderId(std::u16string_view name) {
    // The size test comes first because begin() + 32 must lie inside the name.
    if (name.size() < 32 || !std::all_of(name.begin(), name.begin() + 32, isAlnum))
        return {};
    const std::u16string_view suffix = name.substr(32);
    // After the id comes nothing or "+" with at least one digit: "+1" passes, "+" alone and "-1"
    // do not.
    if (!suffix.empty() && (suffix.size() < 2 || suffix[0] != u'+' ||
                            !std::all_of(suffix.begin() + 1, suffix.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })))
        return {};
    // The suffix is dropped because the ".dat" records are looked up by the 32 characters alone.
    return std::u16string(name.substr(0, 32));
}

// ^[a-z0-9]{8}-[a-z0-9]{4}-[a-z0-9]{4}-[a-z0-9]{4}-[a-z0-9]{12}\.dat, as a whole, in any case.
bool isDatFileName(std::u16string_view name) {
    constexpr std::u16string_view kShape = u"xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx.dat";
    // The shape has 36 characters plus ".dat", 40 in all; with the size tested first, substr(36)
    // cannot throw.
    if (name.size() != kShape.size() || !equalsIgnoringCase(name.substr(36), u".dat"))
        return false;
    // The shape puts hyphens at 8, 13, 18 and 23; the other places take any ASCII letter or digit.
    for (std::size_t i = 0; i < 36; ++i)
        if (kShape[i] == u'-' ? name[i] != u'-' : !isAlnum(name[i]))
            return false;
    return true;
}

// The rest of an address below its library as a relative path, or nothing when a part of it
// would leave the library's folder.
std::optional<std::u16string> relativePath(std::u16string_view rest) {
    // An address equal to its namespace leaves an empty rest, which is checked as one empty part
    // and accepted. The last round sets start to size + 1, which ends the loop.
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = rest.find(u'/', start);
        if (end == std::u16string_view::npos)
            end = rest.size();
        const std::u16string_view part = rest.substr(start, end - start);
        // Whole parts are compared, so "a..b" passes. "%2E%2E" passes too: it stays undecoded in
        // the path and is an ordinary name there.
        if (part == u"." || part == u".." || part.find(u'\0') != std::u16string_view::npos)
            return std::nullopt;
        start = end + 1;
    }
    return std::u16string(rest);
}

} // namespace

bool isHttpsUrl(std::u16string_view text) { return startsWithIgnoringCase(text, u"https:"); }

// The closing slash makes a prefix match end at a folder boundary; without it ".../Docs" would
// also claim ".../Docs2/a.docx".
std::u16string ensureTrailingSlash(const std::u16string& text) { return text.ends_with(u'/') ? text : text + u"/"; }

bool iniScopeIsBlank(const std::u16string& iniPath, const std::u16string& folderId) {
    try {
        // An id that is not listed gives nullopt, which is unequal to " "; only a listed scope
        // with exactly one blank yields true.
        return OneDriveIniFile::create(iniPath)->findScope(folderId) == u" ";
    } catch (const std::exception&) {
        return false;
    }
}

std::u16string OneDrivePathResolver::resolve(const std::u16string& address) {
    // Other addresses leave before the scan, so a local path still resolves when the settings
    // files would make the scan throw.
    if (!isHttpsUrl(address))
        return address;
    if (!loaded_)
        loadProviders();
    // This must come before the library search: an excluded namespace is still in libraries_ with
    // its first mount point, and a longer library below it would otherwise win.
    for (const auto& excluded : excluded_)
        if (startsWithIgnoringCase(address, excluded))
            return address;
    // The most specific library decides: a synchronised folder inside a library, or a library
    // below another.
    const std::pair<const std::u16string, std::u16string>* match = nullptr;
    // Every entry is tried because the map is ordered with letter case while the match ignores it.
    // With ".../Docs/" and ".../Docs/Sub/" both matching, the longer one wins whatever the order.
    for (const auto& library : libraries_)
        if (startsWithIgnoringCase(address, library.first) && (!match || library.first.size() > match->first.size()))
            match = &library;
    if (!match)
        return address;
    // The rest is appended as it stands, escapes and all.
    const auto rest = relativePath(std::u16string_view(address).substr(match->first.size()));
    if (!rest)
        return address;
    const std::u16string path = qvutils::join(match->second, *rest);
    return path.empty() ? address : path;
}

void OneDrivePathResolver::loadProviders() {
    // Without the providers key no library is added, and resolve returns each address unchanged.
    if (const auto providers = qvutils::RegistryKey::currentUser()->openSubkey(kProvidersKey))
        for (const auto& name : providers->getSubkeyNames())
            addProvider(name);
    loaded_ = true;
}

void OneDrivePathResolver::addProvider(const std::u16string& subkeyName) {
    const auto key = qvutils::RegistryKey::currentUser()->openSubkey(std::u16string(kProvidersKey) + u"\\" + subkeyName);
    if (!key)
        return;  // vanished meanwhile
    const auto type = key->getStringValue(u"LibraryType");
    const auto urlNamespace = key->getStringValue(u"UrlNamespace");
    const auto mountPoint = key->getStringValue(u"MountPoint");
    const auto folderScope = key->getStringValue(u"IsFolderScope");
    // IsFolderScope is not required here; when it is absent the entry counts as a whole library.
    if (!type || !urlNamespace || !mountPoint)
        return;
    if (equalsIgnoringCase(*type, u"mysite") || equalsIgnoringCase(*type, u"teamsite")) {
        if (folderScope && equalsIgnoringCase(*folderScope, u"1"))
            addScopedLibrary(ensureTrailingSlash(*urlNamespace), *mountPoint, subkeyName);
        else
            addLibrary(ensureTrailingSlash(*urlNamespace), *mountPoint);
    } else if (equalsIgnoringCase(*type, u"personal")) {
        if (const auto cid = key->getStringValue(u"CID"))
            addLibrary(*urlNamespace + *cid + u"/", *mountPoint);
    }
}

// emplace keeps the first entry and reports the second as not inserted, which excludes the
// namespace even when both mount points are equal.
void OneDrivePathResolver::addLibrary(const std::u16string& urlNamespace, const std::u16string& mountPoint) {
    // Claimed twice: which copy is meant cannot be told.
    if (!libraries_.emplace(urlNamespace, mountPoint).second)
        excluded_.insert(urlNamespace);
}

void OneDrivePathResolver::addScopedLibrary(const std::u16string& urlNamespace, const std::u16string& mountPoint,
                                            const std::u16string& subkeyName) {
    const std::u16string folderId = scopedFolderId(subkeyName);
    if (folderId.empty())
        return;
    const std::u16string settings = qvutils::join(localAppDataFolder(), u"Microsoft/OneDrive/Settings");
    // Nothing read so far tells which account holds the folder, so all are searched. A ".dat" file
    // without the folder adds nothing; two files yielding the same namespace get it excluded by
    // addLibrary.
    for (const auto& account : listDirectories(settings))
        for (const auto& file : listFiles(account))
            if (isDatFileName(qvutils::fileName(file)))
                if (const std::u16string scoped = scopedNamespace(urlNamespace, file, folderId); !scoped.empty())
                    addLibrary(scoped, mountPoint);
}

std::u16string OneDrivePathResolver::scopedNamespace(const std::u16string& urlNamespace, const std::u16string& datPath,
                                                     const std::u16string& folderId) {
    const auto dat = OneDriveDatFile::create(datPath);
    std::vector<std::u16string> chain;  // the synchronised folder first
    std::unordered_set<std::string> seen;
    auto record = dat->findFolder(std::u16string_view(folderId));
    // Climbs by parent id until a parent has no record. Reports, 2024, Archive is such a chain
    // when Archive's parent is not in the file. A repeated id stops a loop, and the length limit
    // stops a long run of distinct ids.
    while (record && seen.insert(record->id).second && chain.size() < kMaxFolderChain) {
        chain.push_back(record->name);
        record = dat->findFolder(std::string_view(record->parentId));
    }
    // A file that does not know the folder cannot place it inside the library.
    if (chain.empty())
        return {};
    const std::u16string ini = qvutils::join(qvutils::parent(datPath), qvutils::stem(datPath) + u".ini");
    // One link can mean a folder directly below the library or the library's root itself; only the
    // blank scope tells them apart. For the root, adding the name would give ".../HR/Docs/Docs/"
    // instead of ".../HR/Docs/".
    if (chain.size() == 1 && iniScopeIsBlank(ini, folderId))
        return urlNamespace;
    std::u16string scoped = urlNamespace;
    // The chain runs from the folder upwards, so it is read backwards: "Archive/", "2024/",
    // "Reports/". The result keeps the closing slash that resolve's prefix match relies on.
    for (auto name = chain.rbegin(); name != chain.rend(); ++name)
        scoped += *name + u"/";
    return scoped;
}
