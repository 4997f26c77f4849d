// The desktop program: the Linux services and Qt views installed, then the application object,
// whose run is the workflow's.
#include <cstdio>

#include <QApplication>

#include "app/CTrimoraApp.h"
#include "app/DesktopWorkflowWindows.h"
#include "services/DesktopServices.h"
#include "services/linux/LocalInstanceChannel.h"
#include "services/linux/SessionRestartRegistration.h"
#include "services/linux/ThemeFileImageSource.h"
#include "services/linux/XdgHelpViewer.h"
#include "services/linux/XdgShellOpen.h"
#include "strings/DesktopStringResources.h"
#include "ui/ProgramWindows.h"
#include "ui/dialogs/ModernFileDialog.h"
#include "ui/taskdialog/QtTaskDialogHost.h"
#include "utils/TextConversion.h"
#include "workflow/run/CTRMWorkflow.h"

namespace {

// Until the main window exists, the run keeps its file list as the main window would (its own
// files first, then what later starts hand over) and lists it on the standard error after every
// change; it runs until it is ended. The run's other windows are not reached without it.
class ListingWindows : public DesktopWorkflowWindows, public IAddFilesReceiver {
public:
    explicit ListingWindows(CTrimoraApp& app) : app_(app) {}

    int runMainWindow(ITRMWorkflow& workflow) override {
        workflow_ = &workflow;
        if (!workflow.getCommandLineFile().empty())
            addPath(workflow.getCommandLineFile());
        else if (!workflow.getListFile().empty())
            addListFile(workflow.getListFile());
        app_.handOverInbox().setReceiver(this);
        QApplication::exec();
        app_.handOverInbox().setReceiver(nullptr);
        return kDialogCancel;
    }
    ProgressOutcome runProgressDialog(WindowHandle, IQVTaskbarProgress&, std::shared_ptr<ITRMSettingsProfile>,
                                      std::shared_ptr<PPSettings>, RunList&, ITRMWorkflow&) override {
        return ProgressCancelledBeforeFirstStep;
    }
    int runResultsDialog(IResultsDlgPositioner*, SettingsType, LaunchMode, std::shared_ptr<PPSettings>, RunList&,
                         ITRMWorkflow&) override {
        return kDialogCancel;
    }

    void addPath(const std::u16string& path) override { add({path}); }
    void addListFile(const std::u16string& listFile) override {
        try {
            workflow_->setListFile(listFile);
            add(workflow_->readFileList());
        } catch (const Exception& e) {
            std::fprintf(stderr, "Trimora: %s\n", qvutils::toUTF8(e.getMessage()).c_str());
        }
    }

private:
    void add(const std::vector<std::u16string>& paths) {
        workflow_->addFiles(0, paths, false);
        std::fprintf(stderr, "Trimora: %d files listed\n", workflow_->fileCount());
        for (int i = 0; i < workflow_->fileCount(); ++i)
            std::fprintf(stderr, "  %s\n", qvutils::toUTF8(workflow_->getFile(i)->sourcePath).c_str());
    }

    CTrimoraApp& app_;
    ITRMWorkflow* workflow_ = nullptr;
};

int runWorkflow(CTrimoraApp& app, const CommandLine& commandLine) {
    ListingWindows windows(app);
    CTRMWorkflow workflow(commandLine, windows, nullptr);
    return workflow.run();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Trimora"_qs);
    setStringResources(std::make_shared<DesktopStringResources>());
    const auto shell = std::make_shared<XdgShellOpen>();
    setDesktopServices({shell, std::make_shared<XdgHelpViewer>(*shell), std::make_shared<QtFileDialogs>(),
                        std::make_shared<QtTaskDialogHost>(), std::make_shared<ThemeFileImageSource>()});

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
