/*
 * Checks that the help page is a regular file, then passes its file URL to the desktop's opener;
 * otherwise a message box names the page.
 */
#include "services/linux/XdgHelpViewer.h"

#include <QUrl>

#include "platform/os/Files.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "taskdialog/DesktopOpen.h"
#include "taskdialog/TRMMessageBox.h"

void XdgHelpViewer::displayTopic(WindowHandle owner, const std::u16string& page, const std::u16string& anchor) {
    os::FileInfo info;
    if (os::fileInfo(page, info) != os::ERROR_SUCCESS_ || !info.isRegularFile) {
        showMessageBox(owner, formatMessage(loadString(IDS_HELP_NOT_AVAILABLE), {page}), TaskDialogIconError);
        return;
    }
    QUrl url = QUrl::fromLocalFile(QString::fromStdU16String(page));
    // The anchor is set apart from the path, so a # in the file's name is encoded and not taken
    // for the fragment's start.
    if (!anchor.empty())
        url.setFragment(QString::fromStdU16String(anchor));
    openWithDesktop(owner, url.toString(QUrl::FullyEncoded).toStdU16String());
}
