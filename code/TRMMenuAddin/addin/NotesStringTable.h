// The Notes add-in's own texts by id. English only; an id without a text gives the empty text.
#pragma once

#include <string>

enum NotesStringId : int {
    IDS_MENU_SETTINGS = 1000,
    IDS_MENU_ENABLE = 1003,
    IDS_MENU_DISABLE = 1004,
    IDS_SOME_NOT_OPTIMIZED = 1023,
    IDS_NONE_OPTIMIZED = 1024,
    IDS_SOME_BROKEN = 1025,
};

std::u16string loadNotesString(int id);
// The caption of the add-in's message boxes.
std::u16string notesMessageCaption();
