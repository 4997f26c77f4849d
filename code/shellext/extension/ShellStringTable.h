// The shell extension's own texts by id, in the user's language (lang/<code>.txt; it is a deliverable
// of its own and does not carry the desktop program's table). An id without a text gives the empty
// text.
#pragma once

#include <string>

#include "i18n/ModuleStrings.h"

enum ShellStringId : int {
    IDS_LAUNCH_FAILED = 101, // the warning when the desktop program cannot be started
    IDS_MENU_TRIMORA = 102,  // the popup, and the warning's caption
    IDS_REPLACE_ORIGINALS = 104,
    IDS_ADD = 105,
    IDS_OPTIMIZE_ZIP = 115,
    IDS_OPTIMIZE_EMAIL = 116,
    IDS_OPTIMIZE_ZIP_EMAIL = 117,
    IDS_ZIP = 118,
    IDS_ZIP_EMAIL = 119,
    IDS_CREATE_COPIES = 120,
    IDS_BACKUP_REPLACE = 121,
    // Why trimora-shell refuses a selection (the file managers offer every command there).
    IDS_REFUSED_FOLDER = 130,
    IDS_REFUSED_NO_SUPPORTED_FILE = 131,
    IDS_REFUSED_SUPPORTED_FILE = 132,
    IDS_REFUSED_LINE_BREAK = 133,   // followed by the name
    IDS_REFUSED_NOT_LOCAL = 135,    // followed by the address
    IDS_REFUSED_NOTHING_SELECTED = 136,
    IDS_OK = 140, // the button of trimora-shell's message box
};

// The extension's table (generated from lang/).
i18n::ModuleStrings& shellStrings();
std::u16string loadShellString(int id);
// The caption of the extension's warnings: the popup's text without its access key.
std::u16string shellWarningCaption();
