// The installer tool's two runs for the user it runs as. Install finds the user's notes.ini, puts
// the Notes add-in at the end of its "AddinMenus" entry (section "Notes"), and records the user
// (value named by the SID under "...\NotesUsers", data the notes.ini path): in HKEY_LOCAL_MACHINE
// when the process may change the machine hive (the installer made the key there), else in the
// user's own HKEY_CURRENT_USER. Uninstall takes the add-in out of the notes.ini of every record it
// may delete (the machine's where it may change them, always the user's own) and deletes them.
// Only files that exist and that the user may write are changed, in place (a link's file, owner
// and permissions stay), and a file whose entry does not change is not rewritten.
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
        NoNotesIni = 3,     // no search mode found a notes.ini
        NoAddinPath = 4,    // "NotesAddinPath" is missing or empty
        IniNotWritten = 5,  // the notes.ini found cannot be written (read-only for the user, or the
                            // write failed); the user is not recorded
    };

    // The command line's arguments (without the program): "/uninstall" uninstalls at once;
    // "/search=MODE,..." (registry, desktop, startmenu; letter case ignored) adds to the search
    // order, which is [registry] when empty; anything else is ignored. The exit code. After the
    // search order, the places where the client keeps notes.ini on Linux are tried. On every code
    // but Done, message (when given) gets what happened and what the user can do about it.
    static int run(const std::vector<std::u16string>& arguments, std::u16string* message = nullptr);

    static int installAddin(const std::vector<SearchMode>& order, std::u16string* message = nullptr);
    static int uninstallAddin(std::u16string* message = nullptr);

    // The "AddinMenus" text of the notes.ini without every entry equal to addinPath (exact units);
    // the empty text when the file or entry cannot be read.
    static std::u16string addinMenusWithout(const std::u16string& iniPath, const std::u16string& addinPath);
    // Writes the entry; an empty text deletes it. The file must exist and be one the user may
    // write (ERROR_ACCESS_DENIED); it is left untouched when the entry already holds the text.
    static os::Win32Error writeAddinMenus(const std::u16string& iniPath, const std::u16string& text);

    // The SID of the user the process runs as: "S-1-22-1-<uid>".
    static std::u16string currentUserSid();
};
