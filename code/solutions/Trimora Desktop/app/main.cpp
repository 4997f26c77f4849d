// The desktop program: the Linux services and Qt views installed, then the application object,
// whose run is the workflow's.
#include <QApplication>

#include "app/CTrimoraApp.h"
#include "app/DesktopWorkflowWindows.h"
#include "platform/os/LiveTemporary.h"
#include "services/DesktopServices.h"
#include "services/linux/LauncherEntryTaskbar.h"
#include "services/linux/LocalInstanceChannel.h"
#include "services/linux/SessionEndNotice.h"
#include "services/linux/SessionRestartRegistration.h"
#include "services/linux/ThemeFileImageSource.h"
#include "services/linux/XdgEmailClient.h"
#include "services/linux/XdgHelpViewer.h"
#include "services/linux/XdgShellOpen.h"
#include "strings/DesktopStringResources.h"
#include "strings/ProductVersion.h"
#include "ui/ProgramWindows.h"
#include "ui/dialogs/ModernFileDialog.h"
#include "ui/icons/ApplicationIcon.h"
#include "ui/language/ProgramLanguage.h"
#include "ui/language/ProgramNumberFormat.h"
#include "ui/style/ProgramStyle.h"
#include "ui/taskdialog/QtTaskDialogHost.h"
#include "workflow/run/CTRMWorkflow.h"

namespace {

// The application entry the install puts into the menu (trimora.desktop): Wayland names the
// windows' program by it, task bars find the launcher whose progress they draw by it.
QString applicationEntryName() { return QStringLiteral("trimora"); }

int runWorkflow(CTrimoraApp& app, const CommandLine& commandLine) {
    DesktopWorkflowWindows windows;
    windows.setHandOverInbox(&app.handOverInbox());
    LauncherEntryTaskbar taskbar(QDBusConnection::sessionBus(), applicationEntryName() + u".desktop"_qs);
    CTRMWorkflow workflow(commandLine, windows, &taskbar);
    return workflow.run();
}

} // namespace

int main(int argc, char** argv) {
    // Ended from outside (SIGTERM, SIGINT, SIGHUP), a run leaves no copy or temporary file behind.
    os::removeLiveTemporariesOnSignals();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf16(kProgramName.data(), static_cast<qsizetype>(kProgramName.size())));
    QGuiApplication::setDesktopFileName(applicationEntryName());
    installProgramStyle();
    installApplicationIcon();
    installProgramLanguage();
    installProgramNumberFormat();
    setStringResources(std::make_shared<DesktopStringResources>());
    const auto shell = std::make_shared<XdgShellOpen>();
    setDesktopServices({shell, std::make_shared<XdgHelpViewer>(), std::make_shared<QtFileDialogs>(),
                        std::make_shared<QtTaskDialogHost>(), std::make_shared<ThemeFileImageSource>(),
                        std::make_shared<XdgEmailClient>(), std::make_shared<SessionEndNotice>()});

    LocalInstanceChannel channel;
    SessionRestartRegistration restart;
    CTrimoraApp app({channel, restart, postToEventLoop, bringProgramToFront}, runWorkflow);
    app.InitInstance(std::vector<std::string>(argv, argv + argc));
    const int exitCode = app.ExitInstance();
    // The services go while the application is alive: thumbnails still being decoded finish with
    // Qt's image plugins loaded.
    setDesktopServices({});
    return exitCode;
}
