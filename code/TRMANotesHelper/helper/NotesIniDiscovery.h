// Where the current user's notes.ini is: the Notes client's registry key, or the arguments of a
// Notes shortcut on the desktop or in the Start menu; and where the client keeps it on Linux, its
// data folder in the user's home or its install folder. Every way answers a path or an empty
// text; nothing that cannot be read is reported.
#pragma once

#include <string>
#include <vector>

class NotesIniDiscovery {
public:
    struct NotesShortcut {
        bool isNotes = false;   // the shortcut starts the Notes client
        std::u16string iniPath;  // the notes.ini its "=PATH" argument names; empty for none
    };

    // "NotesIniPath" of the newest version key below HKEY_CURRENT_USER "Software\Lotus\Notes",
    // else of that key itself. An empty value under a version key ends the version keys' search.
    static std::u16string findIniInRegistry();
    // The notes.ini of the first Notes shortcut ("*.lnk") in the folder whose notes.ini exists;
    // with recursive, then of its subfolders, depth first.
    static std::u16string findIniInShortcuts(const std::u16string& folder, bool recursive);
    // Whether the shortcut starts "nlnotes.exe" or "notes.exe", and the notes.ini it names.
    static NotesShortcut resolveNotesShortcut(const std::u16string& path);
    // The notes.ini files that exist where the client keeps them on Linux, in this order: the data
    // folder below home ("notes/data", then "lotus/notes/data" of older clients), then the install
    // folder below the folder of add-on programs ("/opt": "hcl/notes", "ibm/notes",
    // "ibm/lotus/notes").
    static std::vector<std::u16string> findIniInLinuxFolders(const std::u16string& home, const std::u16string& addOns);
};
