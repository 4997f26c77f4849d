#include "TRMAOfficeRibbonAddin/strings/RibbonStringTable.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<int, std::u16string_view>, 10> kEnglish{{
    {IDS_PROJNAME, u"TRMAOfficeRibbonAddin"},
    {IDS_SAVE_FIRST, u"Please save the file before optimizing it."},
    {IDS_SAVE_NOW, u"You should save your file before optimizing.\nSave the file now?"},
    {IDS_SAVE_FAILED, u"Unable to save file."},
    {IDS_LAUNCH_FAILED, u"Unable to launch Trimora.\nPlease make sure Trimora is properly installed."},
    {IDS_CAPTION, u"Trimora"},
    {IDS_DEFAULT_SCREENTIP, u"Optimize with Trimora"},
    {IDS_CLOSE_CONFIRM,
     u"The file needs to be closed before we can optimize it.\nThe file will be reopened after optimization.\n"
     u"Do you want to continue?"},
    {IDS_DEFAULT_LABEL, u"Optimize"},
    {IDS_DEFAULT_SUPERTIP, u"Creates a smaller copy of your document."},
}};

} // namespace

std::u16string loadRibbonString(int id) {
    for (const auto& [key, text] : kEnglish)
        if (key == id)
            return std::u16string(text);
    return {};
}
