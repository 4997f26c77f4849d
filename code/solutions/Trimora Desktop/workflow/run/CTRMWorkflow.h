// One run of the desktop program, from its command line to its exit code. Built by the
// application from the command line; run() shows the profile question of Explorer actions and
// then the main window, whose result becomes the exit code. The file list, the list file and the
// Explorer preparation (CTRMWorkflow_files.cpp) live here; windows and the taskbar are reached
// only through the interfaces given. Main thread only.
#pragma once

#include <memory>

#include "fileicons/FileIconCache.h"
#include "services/ITaskbarList.h"
#include "workflow/commandline/CommandLine.h"
#include "workflow/run/IQVTaskbarProgress.h"
#include "workflow/run/ITRMWorkflow.h"
#include "workflow/run/IWorkflowWindows.h"
#include "workflow/run/RunList.h"

class CTRMWorkflow : public ITRMWorkflow, public IQVTaskbarProgress {
public:
    // Decides the launch from the command line. taskbar may be null (no taskbar progress); both
    // must outlive the workflow.
    CTRMWorkflow(const CommandLine& commandLine, IWorkflowWindows& windows, ITaskbarList* taskbar);
    ~CTRMWorkflow() override;

    // The exit code of the run.
    int run();

    // ITRMWorkflow
    int addFiles(WindowHandle parent, const std::vector<std::u16string>& paths, bool warnAboutSubfolders) override;
    void removeFile(const std::u16string& path) override;
    void clearFiles() override { run_.files.clear(); }
    std::vector<std::u16string> readFileList() override;
    void setListFile(const std::u16string& path) override { run_.listFile = path; }
    std::u16string getListFile() const override { return run_.listFile; }
    std::u16string getZipTarget() const override { return run_.zipTarget; }
    std::u16string getCommandLineFile() const override { return commandLineFile_; }
    std::shared_ptr<FileToOptimize> findFile(const std::u16string& path) const override;
    std::shared_ptr<FileToOptimize> getFile(int index) const override;
    int fileCount() const override { return static_cast<int>(run_.files.size()); }
    SettingsType getSettingsType() const override { return settingsType_; }
    std::shared_ptr<PPSettings> makeSettings() const override;
    int getCollisionAction() const override { return run_.collisionAction; }
    void setCollisionAction(int action) override { run_.collisionAction = action; }
    LaunchMode getLaunchMode() const override { return launchMode_; }
    ShellAction getShellAction() const override { return shellAction_; }
    void attachWindow(WindowHandle mainWindow) override { mainWindow_ = mainWindow; }
    ProgressOutcome runProgress(WindowHandle parent, std::shared_ptr<ITRMSettingsProfile> profile) override;
    void mapProgressOutcome(ProgressOutcome outcome, bool showResults, IResultsDlgPositioner* positioner, bool& close,
                            int& exitCode) override;
    int showResults(IResultsDlgPositioner* positioner) override;
    WindowHandle getParentWindow() const override { return parentWindow_; }
    std::u16string askZipFileName(const std::u16string& firstPath) override;
    FileIconCache& getFileIconCache() override { return fileIcons_; }

    // IQVTaskbarProgress: on the main window's button once it is attached.
    void setProgress(std::uint64_t done, std::uint64_t total) override;
    void clearProgress() override;

    const RunList& runList() const { return run_; }

private:
    bool isExplorerZipOrEmail() const;
    bool askToProfile();
    // Part of the file list (CTRMWorkflow_files.cpp).
    void appendFile(const std::u16string& path);
    void warnSubfolders(WindowHandle parent, bool warn);
    std::u16string makeTempFolder();
    // Outlook and its enhanced integration: the list file is the channel back to the add-in.
    bool isOutlook() const;
    // The list file made for this launch, which nobody reads now (Outlook's stays for the add-in).
    void discardListFile();
    std::vector<std::u16string> copyToFolder(const std::vector<std::u16string>& paths, const std::u16string& folder);
    // The work copies of a zip or e-mail action's files (one at least), and its zip's name.
    void prepareExplorerCopies(std::vector<std::u16string>& paths);
    // File-manager actions take files: folders and what is no regular file are taken out of the
    // paths, and the user is told which and why.
    void leaveOutNonFiles(std::vector<std::u16string>& paths);

    IWorkflowWindows& windows_;
    ITaskbarList* taskbar_;
    RunList run_;
    SettingsType settingsType_ = SettingsTypeDesktop;
    LaunchMode launchMode_ = LaunchModeDesktop;
    ShellAction shellAction_ = ShellActionNone;
    // The file arguments that readFileList takes as the lines of a list file. They never go
    // through a file: a name may hold a line feed, which would split it into other paths.
    std::vector<std::u16string> argumentList_;
    std::u16string commandLineFile_;
    WindowHandle mainWindow_ = 0;
    WindowHandle parentWindow_ = 0;
    FileIconCache fileIcons_;
};
