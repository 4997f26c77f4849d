/*
 * Builds the two popups and their commands, both under the same caption and told apart by the
 * selections that show them. The order of the entries here is the order in the menu, and so also
 * decides the ids and offsets that CExtension hands out.
 */
#include "extension/ShellCommandTree.h"

#include "extension/ShellStringTable.h"
#include "extension/TRMShellCommandSubmenu.h"

namespace {

std::shared_ptr<TRMShellCommand> command(std::string_view action, int captionId,
                                         std::u16string_view commandSwitch, ShellCommandShownFor shownFor) {
    return std::make_shared<TRMShellCommand>(action, captionId, commandSwitch, shownFor);
}

} // namespace

std::vector<std::shared_ptr<TRMShellCommand>> makeShellCommandTree() {
    using enum ShellCommandShownFor;
    // With first id 100 this popup takes 100, "copies" 101 and "add" 107. The popup's own rule is
    // checked before its children are visited, so "add" is reached here only when the popup is
    // visible.
    auto supportedFiles = std::make_shared<TRMShellCommandSubmenu>(
        IDS_MENU_TRIMORA, SupportedFiles,
        TRMShellCommandSubmenu::Children{
            command("copies", IDS_CREATE_COPIES, u"/shelloptcopies", SupportedFiles),
            command("backup-replace", IDS_BACKUP_REPLACE, u"/shelloptbackupreplace", SupportedFiles),
            command("replace-originals", IDS_REPLACE_ORIGINALS, u"/shelloptreplaceoriginals", SupportedFiles),
            command("optimize-zip", IDS_OPTIMIZE_ZIP, u"/shelloptzip", SupportedFiles),
            command("optimize-email", IDS_OPTIMIZE_EMAIL, u"/shelloptemail", SupportedFiles),
            command("optimize-zip-email", IDS_OPTIMIZE_ZIP_EMAIL, u"/shelloptzip+email", SupportedFiles),
            command("add", IDS_ADD, u"", SupportedFilesOrFolders),
        });
    auto unsupportedFiles = std::make_shared<TRMShellCommandSubmenu>(
        IDS_MENU_TRIMORA, UnsupportedFiles,
        TRMShellCommandSubmenu::Children{
            command("zip", IDS_ZIP, u"/shellzip", UnsupportedFiles),
            command("zip-email", IDS_ZIP_EMAIL, u"/shellzip+email", UnsupportedFiles),
        });
    return {supportedFiles, unsupportedFiles};
}
