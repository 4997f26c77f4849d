/*
 * Turns a command line into a launch mode, settings type and shell action, and carries these
 * through one run. run() may first ask for a profile and then hands this object to the main
 * window, which gets its progress runs, results and exit codes through it. Progress goes to the
 * taskbar button once a main window is attached.
 */
#include "workflow/run/CTRMWorkflow.h"

#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "settings/constants/SwitchTable.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"
#include "settingsnotice/SettingsSaveNotice.h"
#include "workflow/common/StaleTemporaries.h"
#include "workflow/filelist/ListFile.h"

namespace {

// The rest of a "/hwnd=" switch as wcstoul reads it in base 16: digits up to the first other
// character; none gives 0.
WindowHandle parseWindowHandle(std::u16string_view digits) {
    // "1A2g" goes 1, 26, 418 and stops at the "g", giving 418.
    WindowHandle value = 0;
    for (char16_t c : digits) {
        const int digit = os::hexDigitValue(c);
        if (digit < 0)
            break;
        // Above this bound, multiplying by 16 would push the top bits out and give a wrong but
        // plausible handle.
        if (value > (~WindowHandle{0} >> 4))
            return ~WindowHandle{0}; // out of range, as wcstoul saturates
        value = value * 16 + static_cast<WindowHandle>(digit);
    }
    return value;
}

// Plain zip and zip-and-e-mail actions are not listed, so run() starts them without the profile
// question.
bool isOptimisingShellAction(ShellAction action) {
    return action == ShellActionOptimizeEmail || action == ShellActionOptimizeZip ||
           action == ShellActionOptimizeZipEmail || action == ShellActionOptimizedCopies ||
           action == ShellActionBackupAndReplace || action == ShellActionReplaceOriginals;
}

} // namespace

CTRMWorkflow::CTRMWorkflow(const CommandLine& commandLine, IWorkflowWindows& windows, ITaskbarList* taskbar)
    : windows_(windows), taskbar_(taskbar) {
    const auto& files = commandLine.fileArguments();
    if (!files.empty()) {
        // Without a matching row the members keep their desktop defaults. With no file arguments
        // the table is not consulted at all.
        if (const SwitchTableEntry* row = findSwitchTableEntry(commandLine.switches())) {
            settingsType_ = row->settingsType;
            launchMode_ = row->launchMode;
            shellAction_ = row->shellAction;
        }
        const bool outlookOrNotes = settingsType_ == SettingsTypeOutlook || settingsType_ == SettingsTypeNotes ||
                                    settingsType_ == SettingsTypeOutlookEnhancedIntegration;
        // The files go to one of three places. Here only the first argument counts, as the path of
        // a list file. Otherwise a single file outside a shell launch becomes commandLineFile_,
        // while two files, or one from Explorer, go to argumentList_.
        if (outlookOrNotes || commandLine.hasSwitch(kFilesSwitch))
            setListFile(files.front());
        else if (files.size() == 1 && launchMode_ != LaunchModeShell)
            commandLineFile_ = files.front();
        else
            argumentList_ = files; // one of an Explorer action too: it is looked at, may need a work copy
    }
    // Read even when no files were given. If the switch occurs twice, the last one wins.
    for (const auto& s : commandLine.switches())
        if (s.size() > kParentWindowSwitch.size() && s.starts_with(kParentWindowSwitch))
            parentWindow_ = parseWindowHandle(std::u16string_view(s).substr(kParentWindowSwitch.size()));
}

CTRMWorkflow::~CTRMWorkflow() = default;

int CTRMWorkflow::run() {
    removeStaleTemporaries();
    // After a cancelled question the main window never opens, so nothing would read the list file
    // and it is discarded here.
    if (launchMode_ == LaunchModeShell && isOptimisingShellAction(shellAction_) && !askToProfile()) {
        discardListFile();
        return ExitCancelled;
    }
    const int result = windows_.runMainWindow(*this);
    // Only these three codes are passed on; whatever else the window returns ends as ExitDone.
    if (result == ExitCancelled || result == ExitSendOriginals || result == ExitSendZipped)
        return result;
    return ExitDone;
}

// True means the run may go on, either because the prompt is suppressed or because the chooser
// ended with something other than cancel. Settings are saved only in the second case.
bool CTRMWorkflow::askToProfile() {
    auto provider = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
    provider->reload(TRMDefaultProfileName());
    PPSettings settings(settingsType_, provider);
    if (settings.getSuppressProfilePrompt())
        return true;
    if (windows_.runProfileChooser(shellAction_, settings, provider) == kDialogCancel)
        return false;
    SettingsSaveNotice::save(settings); // the run's later snapshots read the chosen profile and location
    return true;
}

bool CTRMWorkflow::isExplorerZipOrEmail() const {
    // Relies on the order of the ShellAction values: one inserted between these two would join the
    // actions that work on copies.
    return launchMode_ == LaunchModeShell && shellAction_ >= ShellActionOptimizeEmail &&
           shellAction_ <= ShellActionZipEmail;
}

std::shared_ptr<PPSettings> CTRMWorkflow::makeSettings() const {
    return std::make_shared<PPSettings>(settingsType_, nullptr);
}

ProgressOutcome CTRMWorkflow::runProgress(WindowHandle parent, std::shared_ptr<ITRMSettingsProfile> profile) {
    auto settings = makeSettings();
    if (isExplorerZipOrEmail()) {
        // The copies in the work folder are optimised in place; the snapshot is not saved.
        settings = makeSettings();
        settings->setOutputFinalizationMode(0);
    }
    // This object is passed twice, as the workflow and as the receiver of taskbar progress.
    // Clearing comes after the dialog returns, so the button does not keep the last value.
    const ProgressOutcome outcome = windows_.runProgressDialog(parent, *this, std::move(profile), settings, run_, *this);
    clearProgress();
    return outcome;
}

void CTRMWorkflow::mapProgressOutcome(ProgressOutcome outcome, bool showResultsFirst, IResultsDlgPositioner* positioner,
                                      bool& close, int& exitCode) {
    // The defaults keep the main window open, and an unknown outcome leaves them as they are.
    close = false;
    exitCode = ExitDone;
    switch (outcome) {
    case ProgressShowResults:
        // The program ends here only if results were asked for first and closed with OK; otherwise
        // the user is back in the main window.
        if (showResultsFirst && showResults(positioner) == kDialogOK)
            close = true;
        break;
    case ProgressDone:
        close = true;
        break;
    case ProgressCancelled:
        // A cancelled zip never reached its target: a file the user had there stays.
        close = true;
        exitCode = ExitCancelled;
        break;
    case ProgressSendOriginals:
        close = true;
        // run() passes this code and ExitSendZipped through unchanged, so the caller can tell
        // which files to send.
        exitCode = ExitSendOriginals;
        break;
    case ProgressSendZipped:
        close = true;
        exitCode = ExitSendZipped;
        break;
    default:
        break;
    }
}

int CTRMWorkflow::showResults(IResultsDlgPositioner* positioner) {
    return windows_.runResultsDialog(positioner, settingsType_, launchMode_, makeSettings(), run_, *this);
}

void CTRMWorkflow::setProgress(std::uint64_t done, std::uint64_t total) {
    // The taskbar may be null and the handle is 0 until attachWindow, so earlier reports are
    // dropped.
    if (taskbar_ && mainWindow_)
        taskbar_->setProgressValue(mainWindow_, done, total);
}

void CTRMWorkflow::clearProgress() {
    if (taskbar_ && mainWindow_)
        taskbar_->clearProgress(mainWindow_);
}
