// One run of the desktop program as its windows reach it: the file list, the launch, the list
// file, the progress run and the mapping of its outcome to the exit code. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "settings/constants/SettingsType.h"
#include "workflow/filelist/FileToOptimize.h"
#include "workflow/run/WorkflowCodes.h"

class FileIconCache;
class IResultsDlgPositioner;
class ITRMSettingsProfile;
class PPSettings;

class ITRMWorkflow {
public:
    virtual ~ITRMWorkflow() = default;

    // Adds the paths that are files of an optimisable type and not yet listed, within the limit
    // of files per run (asking the user when they would pass it); warns about omitted subfolders
    // when asked. Returns the number of entries added.
    virtual int addFiles(WindowHandle parent, const std::vector<std::u16string>& paths, bool warnAboutSubfolders) = 0;
    // Removes every entry with exactly this source path.
    virtual void removeFile(const std::u16string& path) = 0;
    virtual void clearFiles() = 0;
    // The paths of the list file, or without one the command line's file arguments (given
    // once), prepared for the launch (Outlook's zip target taken off, Explorer zip and e-mail
    // actions copied into a work folder). When the list file cannot be used: no paths in
    // launches that a program started (e-mail clients, the Office add-in); elsewhere throws
    // ListFileException with a message for the user.
    virtual std::vector<std::u16string> readFileList() = 0;
    virtual void setListFile(const std::u16string& path) = 0;
    virtual std::u16string getListFile() const = 0;
    virtual std::u16string getZipTarget() const = 0;
    // The one file argument given without a list, outside file-manager launches; empty otherwise.
    virtual std::u16string getCommandLineFile() const = 0;
    // The first entry with exactly this source path; null when none.
    virtual std::shared_ptr<FileToOptimize> findFile(const std::u16string& path) const = 0;
    // Null outside the list.
    virtual std::shared_ptr<FileToOptimize> getFile(int index) const = 0;
    virtual int fileCount() const = 0;
    virtual SettingsType getSettingsType() const = 0;
    // A new snapshot of the run's settings context.
    virtual std::shared_ptr<PPSettings> makeSettings() const = 0;
    virtual int getCollisionAction() const = 0;
    virtual void setCollisionAction(int action) = 0;
    virtual LaunchMode getLaunchMode() const = 0;
    virtual ShellAction getShellAction() const = 0;
    // The main window exists: its taskbar button shows the run's progress from now on.
    virtual void attachWindow(WindowHandle mainWindow) = 0;
    // One modal progress run over the file list with the profile.
    virtual ProgressOutcome runProgress(WindowHandle parent, std::shared_ptr<ITRMSettingsProfile> profile) = 0;
    // Whether the outcome ends the program (close) and with which exit code; outcome 0 shows the
    // results first when asked.
    virtual void mapProgressOutcome(ProgressOutcome outcome, bool showResults, IResultsDlgPositioner* positioner,
                                    bool& close, int& exitCode) = 0;
    virtual int showResults(IResultsDlgPositioner* positioner) = 0;
    // The window given with "/hwnd=" (0 when none).
    virtual WindowHandle getParentWindow() const = 0;
    // The pictures of the run's files, for the lists and their totals rows.
    virtual FileIconCache& getFileIconCache() = 0;
    // The zip path the user chooses for the files (proposing the first one's name); empty on cancel.
    virtual std::u16string askZipFileName(const std::u16string& firstPath) = 0;
};
