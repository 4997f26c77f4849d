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
#include "services/linux/XdgEmailClient.h"
#include "services/linux/XdgHelpViewer.h"
#include "services/linux/XdgShellOpen.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"
#include "strings/DesktopStringResources.h"
#include "ui/ProgramWindows.h"
#include "ui/dialogs/ModernFileDialog.h"
#include "ui/taskdialog/QtTaskDialogHost.h"
#include "utils/TextConversion.h"
#include "workflow/run/CTRMWorkflow.h"

namespace {

// Until the main window exists: a start with files runs the Optimize command on them at once (as
// the main window does for e-mail and Explorer launches), prints the results on the standard
// error and ends with the run's exit code. A start without files keeps the list of what later
// starts hand over, prints it after every change and runs until it is ended.
class ListingWindows : public DesktopWorkflowWindows, public IAddFilesReceiver {
public:
    explicit ListingWindows(CTrimoraApp& app) : app_(app) {}

    int runMainWindow(ITRMWorkflow& workflow) override {
        workflow_ = &workflow;
        if (!workflow.getCommandLineFile().empty())
            addPath(workflow.getCommandLineFile());
        else if (!workflow.getListFile().empty())
            addListFile(workflow.getListFile());
        if (workflow.fileCount() > 0 || !workflow.getListFile().empty())
            return optimize();
        app_.handOverInbox().setReceiver(this);
        QApplication::exec();
        app_.handOverInbox().setReceiver(nullptr);
        return kDialogCancel;
    }
    int runResultsDialog(IResultsDlgPositioner*, SettingsType, LaunchMode, std::shared_ptr<PPSettings>,
                         RunList& run, ITRMWorkflow&) override {
        for (const auto& file : run.files) {
            std::fprintf(stderr, "  %s: %s\n", qvutils::toUTF8(file->sourcePath).c_str(),
                         qvutils::toUTF8(file->statusText).c_str());
            if (file->status == OptimizeStatusOptimized)
                std::fprintf(stderr, "    %s, %llu -> %llu bytes\n",
                             qvutils::toUTF8(file->outputPath).c_str(),
                             static_cast<unsigned long long>(file->originalSize),
                             static_cast<unsigned long long>(file->optimizedSize));
        }
        return kDialogOK;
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

    // The run with the profile in force, then what its outcome means for the program.
    int optimize() {
        // An Explorer zip action whose zip name was not chosen does nothing.
        const ShellAction action = workflow_->getShellAction();
        if (workflow_->getLaunchMode() == LaunchModeShell &&
            (action == ShellActionOptimizeZip || action == ShellActionZip) && workflow_->getZipTarget().empty())
            return ExitDone;
        auto provider = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
        provider->reload(TRMDefaultProfileName());
        const std::u16string name = workflow_->makeSettings()->getSettingsProfile();
        auto profile = name.empty() ? provider->getDefaultProfile() : provider->getProfile(name);
        if (!profile)
            profile = provider->getDefaultProfile();
        const ProgressOutcome outcome = workflow_->runProgress(workflow_->getParentWindow(), profile);
        bool close = false;
        int exitCode = ExitDone;
        workflow_->mapProgressOutcome(outcome, true, nullptr, close, exitCode);
        std::fprintf(stderr, "Trimora: run ended (outcome %d, exit code %d)\n", outcome, exitCode);
        return exitCode;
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
                        std::make_shared<QtTaskDialogHost>(), std::make_shared<ThemeFileImageSource>(),
                        std::make_shared<XdgEmailClient>()});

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
