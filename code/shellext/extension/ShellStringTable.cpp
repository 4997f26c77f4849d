#include "extension/ShellStringTable.h"

std::u16string loadShellString(int id) { return shellStrings().text(id); }
