/*
 * An id held by both tables gets the program's text, as that table is asked first.
 */
#include "strings/DesktopStringResources.h"

std::u16string DesktopStringResources::loadString(int id) const {
    if (const auto text = desktopStrings().find(id))
        return std::u16string(*text);
    return settingsStrings().text(id);
}
