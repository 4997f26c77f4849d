/*
 * Looks a text up by its id in the add-in's own table.
 */
#include "TRMAOfficeRibbonAddin/strings/RibbonStringTable.h"

std::u16string loadRibbonString(int id) { return ribbonStrings().text(id); }
