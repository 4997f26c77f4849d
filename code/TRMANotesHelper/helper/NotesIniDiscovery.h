// Where the current user's notes.ini is: the Notes client's registry key, or the arguments of a
// Notes shortcut on the desktop or in the Start menu. Every way answers a path or an empty text;
// nothing that cannot be read is reported.
#pragma once

#include <string>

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
};
