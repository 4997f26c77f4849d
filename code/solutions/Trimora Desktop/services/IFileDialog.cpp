/*
 * Splits filter texts and settles start folders without any toolkit; askForFolder sets up, shows
 * and reads one dialog.
 */
#include "services/IFileDialog.h"

#include "platform/os/Files.h"

bool parseFileTypes(const std::u16string& filter, std::vector<FileType>& types) {
    std::vector<std::u16string> pieces;
    std::size_t start = 0;
    while (start <= filter.size()) {
        std::size_t end = filter.find(u'|', start);
        // The last piece runs to the end of the text; start then becomes size + 1, which ends the
        // loop.
        if (end == std::u16string::npos)
            end = filter.size();
        if (end > start)
            pieces.emplace_back(filter.substr(start, end - start));
        start = end + 1;
    }
    // Tested before types is cleared, so the caller's list is unchanged after false; "A|*.a|B"
    // gives three pieces and fails.
    if (pieces.size() % 2 != 0)
        return false;
    types.clear();
    for (std::size_t i = 0; i < pieces.size(); i += 2)
        types.push_back({pieces[i], pieces[i + 1]});
    return true;
}

std::u16string defaultDialogFolder() {
    const std::u16string documents = os::documentsFolder();
    return os::isDirectory(documents) ? documents : os::homeFolder();
}

std::u16string askForFolder(IFileDialogs& dialogs, WindowHandle owner, const std::u16string& startFolder) {
    const auto dialog = dialogs.create(FileDialogKind::Open);
    dialog->setPickFolders(true);
    dialog->setFolder(os::isDirectory(startFolder) ? startFolder : defaultDialogFolder());
    return dialog->show(owner) ? dialog->getPath() : std::u16string();
}
