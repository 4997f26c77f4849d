// The installer tool's two runs for the user it runs as. Install finds the user's notes.ini, puts
// the Notes add-in at the end of its "AddinMenus" entry (section "Notes"), and records the user
// (value named by the SID under HKEY_LOCAL_MACHINE "...\NotesUsers", data the notes.ini path).
// Uninstall takes the add-in out of the notes.ini of every recorded user and deletes the records.
// Only files that exist are written, and a file whose entry does not change is not rewritten.
#pragma once

#include <string>
#include <vector>

#include "platform/os/Win32Error.h"

class NotesAddinInstaller {
public:
    // The order in which the places of a user's notes.ini are searched.
    enum class SearchMode { Registry = 0, Desktop = 1, StartMenu = 2 };

    // The tool's exit codes.
    enum ExitCode : int {
        Done = 0,           // also when the user was recorded already
        NoUserSid = 1,
        NoUsersKey = 2,     // "NotesUsers" cannot be opened (it is never created here)
        NoNotesIni = 3,     // no search mode found a notes.ini that could be changed
        NoAddinPath = 4,    // "NotesAddinPath" is missing or empty
    };

    // The command line's arguments (without the program): "/uninstall" uninstalls at once;
    // "/search=MODE,..." (registry, desktop, startmenu; letter case ignored) adds to the search
    // order, which is [registry] when empty; anything else is ignored. The exit code.
    static int run(const std::vector<std::u16string>& arguments);

    static int installAddin(const std::vector<SearchMode>& order);
    static int uninstallAddin();

    // The "AddinMenus" text of the notes.ini without every entry equal to addinPath (exact units);
    // the empty text when the file or entry cannot be read.
    static std::u16string addinMenusWithout(const std::u16string& iniPath, const std::u16string& addinPath);
    // Writes the entry; an empty text deletes it. The file must exist; it is left untouched when
    // the entry already holds the text.
    static os::Win32Error writeAddinMenus(const std::u16string& iniPath, const std::u16string& text);

    // The SID of the user the process runs as: "S-1-22-1-<uid>".
    static std::u16string currentUserSid();
};
