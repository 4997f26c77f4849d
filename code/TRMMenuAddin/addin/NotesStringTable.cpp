/*
 * Looks the id up in the table that notesStrings returns.
 */
#include "TRMMenuAddin/addin/NotesStringTable.h"

std::u16string loadNotesString(int id) { return notesStrings().text(id); }
