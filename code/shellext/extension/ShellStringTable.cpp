#include "extension/ShellStringTable.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

struct Row {
    int id;
    std::u16string_view text;
};

constexpr Row kTable[] = {
    {IDS_LAUNCH_FAILED, u"Unable to launch Trimora.\nPlease make sure Trimora is properly installed."},
    {IDS_MENU_TRIMORA, u"T&rimora"},
    {IDS_REPLACE_ORIGINALS, u"&Replace original"},
    {IDS_ADD, u"Add to T&rimora"},
    {IDS_OPTIMIZE_ZIP, u"Optimize and &zip"},
    {IDS_OPTIMIZE_EMAIL, u"Optimize and &email"},
    {IDS_OPTIMIZE_ZIP_EMAIL, u"Optimize and e&mail (zipped)"},
    {IDS_ZIP, u"Send to &zip file..."},
    {IDS_ZIP_EMAIL, u"Send to m&ail recipient (zipped)"},
    {IDS_CREATE_COPIES, u"&Create optimized copy"},
    {IDS_BACKUP_REPLACE, u"&Back up and replace original"},
};

} // namespace

std::u16string loadShellString(int id) {
    const auto row =
        std::find_if(std::begin(kTable), std::end(kTable), [id](const Row& r) { return r.id == id; });
    return row == std::end(kTable) ? std::u16string() : std::u16string(row->text);
}
