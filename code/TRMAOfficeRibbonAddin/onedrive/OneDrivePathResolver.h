// Maps the web address of a document in a OneDrive or SharePoint library that the OneDrive client
// synchronises to the path of its local copy. The libraries come from the client's registration
// under HKEY_CURRENT_USER "SOFTWARE\SyncEngines\Providers\OneDrive" and, for libraries of which
// only one folder is synchronised, from the client's settings files. Made for one launch; the
// scan runs once, on the first "https:" address.
#pragma once

#include <map>
#include <set>
#include <string>

class OneDrivePathResolver {
public:
    // The local path, or the address itself when it is no "https:" address, matches no library,
    // lies below a namespace registered twice, or cannot be made into a path inside the library's
    // folder. The rest of the address is appended as it stands (no escape is decoded). Throws
    // whatever the scan throws (std::exception): the registration, a settings folder or file that
    // cannot be read fails the whole scan.
    std::u16string resolve(const std::u16string& address);

    // Fills the library map once; the first error ends it, unfinished.
    void loadProviders();
    void addLibrary(const std::u16string& urlNamespace, const std::u16string& mountPoint);
    // A library of which one folder is synchronised: its namespace is extended by the folder's
    // path inside the library, as the settings files give it.
    void addScopedLibrary(const std::u16string& urlNamespace, const std::u16string& mountPoint,
                          const std::u16string& subkeyName);

private:
    void addProvider(const std::u16string& subkeyName);
    // The namespace of the synchronised folder from one ".dat" file; empty when the file does not
    // know the folder (the library's own namespace would map its other folders into this one).
    static std::u16string scopedNamespace(const std::u16string& urlNamespace, const std::u16string& datPath,
                                          const std::u16string& folderId);

    bool loaded_ = false;
    // Namespaces (each ending in "/") and their mount points.
    std::map<std::u16string, std::u16string> libraries_;
    std::set<std::u16string> excluded_;
};

// The text begins with "https:" in any letter case.
bool isHttpsUrl(std::u16string_view text);
std::u16string ensureTrailingSlash(const std::u16string& text);
// The ".ini" file lists the folder as an added scope whose text is one blank (the folder is the
// library's root). False when the file cannot be read.
bool iniScopeIsBlank(const std::u16string& iniPath, const std::u16string& folderId);
