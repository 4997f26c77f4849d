/*
 * Both functions read the one table that shellStrings() returns.
 */
#include "extension/ShellStringTable.h"

#include "i18n/AccessKey.h"

std::u16string loadShellString(int id) { return shellStrings().text(id); }

std::u16string shellWarningCaption() { return i18n::withoutAccessKey(loadShellString(IDS_MENU_TRIMORA)); }
