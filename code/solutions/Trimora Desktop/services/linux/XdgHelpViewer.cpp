#include "services/linux/XdgHelpViewer.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "platform/os/Files.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "ui/WidgetHandle.h"

void XdgHelpViewer::displayTopic(WindowHandle owner, const std::u16string& helpFile, const std::u16string&) {
    if (os::exists(helpFile) && shell_.open(helpFile))
        return;
    QMessageBox::warning(widgetOf(owner), QCoreApplication::applicationName(),
                         QString::fromStdU16String(formatMessage(loadString(IDS_HELP_NOT_AVAILABLE), {helpFile})));
}
