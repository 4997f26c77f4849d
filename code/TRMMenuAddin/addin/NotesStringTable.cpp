#include "TRMMenuAddin/addin/NotesStringTable.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<int, std::u16string_view>, 6> kEnglish{{
    {IDS_MENU_SETTINGS, u"&Trimora Settings..."},
    {IDS_MENU_ENABLE, u"Enable Trimora"},
    {IDS_MENU_DISABLE, u"Disable Trimora"},
    {IDS_SOME_NOT_OPTIMIZED, u"Trimora has reported an error. Some\nattachments may not be optimized."},
    {IDS_NONE_OPTIMIZED, u"Trimora has reported an error. No\nattachments have been optimized."},
    {IDS_SOME_BROKEN, u"Trimora has reported an error. Some\nattachments may be broken."},
}};

} // namespace

std::u16string loadNotesString(int id) {
    for (const auto& [key, text] : kEnglish)
        if (key == id)
            return std::u16string(text);
    return {};
}

std::u16string notesMessageCaption() { return u"Trimora"; }
