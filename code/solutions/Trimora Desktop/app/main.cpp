// The desktop program: the Linux services and Qt views installed, then the application object.
#include <cstdio>

#include <QApplication>

#include "app/CTrimoraApp.h"
#include "platform/os/Files.h"
#include "services/DesktopServices.h"
#include "services/linux/LocalInstanceChannel.h"
#include "services/linux/SessionRestartRegistration.h"
#include "services/linux/XdgHelpViewer.h"
#include "services/linux/XdgShellOpen.h"
#include "strings/DesktopStringResources.h"
#include "ui/ProgramWindows.h"
#include "ui/dialogs/ModernFileDialog.h"
#include "ui/taskdialog/QtTaskDialogHost.h"
#include "utils/TextConversion.h"

namespace {

// Until the main window takes the hand-over queue, the program lists on its standard error what
// it was started with and what later starts handed over, and runs until it is ended.
class ListingReceiver : public IAddFilesReceiver {
public:
    void addPath(const std::u16string& path) override { list("path", path); }
    void addListFile(const std::u16string& listFile) override { list("list file", listFile); }
    static void list(const char* kind, const std::u16string& path) {
        std::fprintf(stderr, "Trimora: %s %s\n", kind, qvutils::toUTF8(path).c_str());
    }
};

int runWithoutMainWindow(CTrimoraApp& app, const LaunchArguments& launch) {
    for (const auto& file : launch.fileArguments)
        ListingReceiver::list("argument", file);
    ListingReceiver receiver;
    app.handOverInbox().setReceiver(&receiver);
    QApplication::exec();
    app.handOverInbox().setReceiver(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Trimora"_qs);
    setStringResources(std::make_shared<DesktopStringResources>());
    const auto shell = std::make_shared<XdgShellOpen>();
    setDesktopServices({shell, std::make_shared<XdgHelpViewer>(*shell), std::make_shared<QtFileDialogs>(),
                        std::make_shared<QtTaskDialogHost>()});

    LocalInstanceChannel channel;
    SessionRestartRegistration restart;
    CTrimoraApp app({channel, restart, postToEventLoop, bringProgramToFront}, runWithoutMainWindow);
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(os::fromNativePath(argv[i]));
    app.InitInstance(arguments);
    return app.ExitInstance();
}
