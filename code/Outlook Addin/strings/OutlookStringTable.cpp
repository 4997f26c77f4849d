#include "Outlook Addin/strings/OutlookStringTable.h"

std::u16string loadOutlookString(int id) { return outlookStrings().text(id); }
