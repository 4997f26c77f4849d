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
    {IDS_REFUSED_FOLDER, u"Trimora's commands take files, not folders. Open the folder and select its files."},
    {IDS_REFUSED_NO_SUPPORTED_FILE,
     u"None of the selected files is one that Trimora optimizes (PowerPoint, Word and Excel documents, PDF files, "
     u"JPEG, PNG and TIFF pictures, zip archives). For these files Trimora offers \"Send to zip file...\" and "
     u"\"Send to mail recipient (zipped)\"."},
    {IDS_REFUSED_SUPPORTED_FILE,
     u"Trimora optimizes the selected files: choose one of its optimize commands for them, such as \"Optimize and zip\"."},
    {IDS_REFUSED_LINE_BREAK, u"This file's name holds a line break, which Trimora's list of files cannot carry. "
                             u"Rename the file and try again:"},
    {IDS_REFUSED_NOT_TEXT, u"This file's name is not valid text, so it cannot be handed to Trimora. Rename the file "
                           u"and try again:"},
    {IDS_REFUSED_NOT_LOCAL, u"Only files on this computer can be handed to Trimora:"},
    {IDS_REFUSED_NOTHING_SELECTED, u"No file is selected."},
};

} // namespace

std::u16string loadShellString(int id) {
    const auto row =
        std::find_if(std::begin(kTable), std::end(kTable), [id](const Row& r) { return r.id == id; });
    return row == std::end(kTable) ? std::u16string() : std::u16string(row->text);
}
