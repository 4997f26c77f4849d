// The Notes add-in's own texts by id, in the user's language (lang/<code>.txt); an id without a
// text gives the empty text.
#pragma once

#include <string>

#include "i18n/ModuleStrings.h"

enum NotesStringId : int {
    IDS_MENU_SETTINGS = 1000,
    IDS_MENU_ENABLE = 1003,
    IDS_MENU_DISABLE = 1004,
    IDS_SOME_NOT_OPTIMIZED = 1023,
    IDS_NONE_OPTIMIZED = 1024,
    IDS_SOME_BROKEN = 1025,
    IDS_QUOTA_EXCEEDED = 1026,
    IDS_MESSAGE_CAPTION = 1027, // the caption of the add-in's message boxes
};

// The add-in's table (generated from lang/).
i18n::ModuleStrings& notesStrings();
std::u16string loadNotesString(int id);
