// GNOME Files has no menu that programs add to: it runs the executables of the user's scripts
// folder ($XDG_DATA_HOME/nautilus/scripts) on the selection, shown in its "Scripts" submenu by
// name. The "Trimora" folder there holds one script per command, named by its caption, each
// running trimora-shell with the command's action on GNOME Files' selection.
#pragma once

#include <string>

#include "platform/os/Win32Error.h"

class NautilusScripts {
public:
    // The user's "Trimora" scripts folder.
    static std::u16string folder();
    // Writes every command's script (replacing one of an earlier install), each running
    // shellProgram by its native bytes; the first failure is returned. A program path without
    // them (an unpaired surrogate, which no name gives) writes nothing: ERROR_INVALID_NAME.
    static os::Win32Error install(const std::u16string& shellProgram);
    // The script of one command: shellProgram (native bytes) quoted for the shell.
    static std::string scriptText(const std::string& shellProgram, const std::string& action,
                                  const std::u16string& caption);
};
