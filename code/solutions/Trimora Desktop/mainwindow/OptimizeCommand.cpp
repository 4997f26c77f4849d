/*
 * Takes one run through a chain of steps, each of which can end it early: the missing single
 * folder, the empty shell selection, the warning before replacing, and the name collisions. Only
 * when all have passed is the profile looked up and the progress started. The steps share the
 * settings object made in run, while the output mode comes from the workflow's own settings.
 * Collision answers travel through the workflow, as destination states on its entries and one
 * collision action, so they must be set before runProgress. An early return leaves ran false.
 */
#include "mainwindow/OptimizeCommand.h"

#include <unordered_map>

#include "help/HelpTopics.h"
#include "settings/constants/StringResources.h"
#include "settings/object/PPSettings.h"
#include "settings/store/FolderMRUList.h"
#include "settingsnotice/SettingsSaveNotice.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "taskdialog/TRMMessageBox.h"
#include "taskdialog/TRMTaskDialog.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"
#include "workflow/callbacks/LaunchedFromEmailClient.h"
#include "workflow/common/FolderEntries.h"
#include "workflow/placement/FileManager.h"
#include "workflow/placement/OutputPathResolver.h"

OptimizeResult OptimizeCommand::run() {
    OptimizeResult result;
    PPSettings settings(context_);
    if (!checkSingleFolder(settings))
        return result;

    // Entry 0 is the original's own folder, so the recent folders are shifted by one: selection 3
    // moves recent folder 2 to the front. A selection of 0 or -1 leaves the recent list alone.
    if (const int location = window_.selectedLocation(); location > 0) {
        settings.getFolderMRUList()->moveToFront(location - 1);
        SettingsSaveNotice::save(settings);
    }

    const LaunchMode launch = workflow_.getLaunchMode();
    const ShellAction action = workflow_.getShellAction();
    const bool zipWithoutName =
        (action == ShellActionOptimizeZip || action == ShellActionZip) && workflow_.getZipTarget().empty();
    if (launch == LaunchModeShell && (workflow_.fileCount() == 0 || zipWithoutName)) {
        result.endWindow = true; // no file of the selection is left, or the user gave no zip name
        return result;
    }
    if (!confirmReplace(settings, result))
        return result;

    // The workflow's parent window, when it has one, owns the collision question and the progress;
    // the two earlier questions belong to the main window itself.
    const WindowHandle owner = workflow_.getParentWindow() ? workflow_.getParentWindow() : window_.windowHandle();
    if (!resolveCollisions(owner, result))
        return result;

    // An empty name means no stored profile was chosen, so the provider is not asked for it and
    // the default is used.
    const std::u16string name = workflow_.makeSettings()->getSettingsProfile();
    auto profile = name.empty() ? nullptr : context_.provider->getProfile(name);
    if (!profile)
        profile = context_.provider->getDefaultProfile(); // also for a profile deleted meanwhile
    const ProgressOutcome outcome = workflow_.runProgress(owner, profile);
    result.ran = true;
    workflow_.mapProgressOutcome(outcome, true, const_cast<IResultsDlgPositioner*>(&window_.positioner()),
                                 result.endWindow, result.exitCode);
    return result;
}

// Passes at once unless this is a desktop launch with a single folder set, originals are not being
// replaced, and that folder is missing. Once the question is shown the command ends with either
// answer: Yes only forgets the folder and switches the single-folder setting off, so the user has
// to start Optimize again.
bool OptimizeCommand::checkSingleFolder(PPSettings& settings) {
    const std::u16string folder = settings.getBatchDirectory();
    if (workflow_.getLaunchMode() != LaunchModeDesktop || settings.getOutputFinalizationMode() == OutputReplaceOriginal ||
        !settings.getSingleFolder() || pathIsFolder(folder))
        return true;
    const int answer = showMessageBox(window_.windowHandle(), formatMessage(loadString(IDS_FOLDER_MISSING_REMOVE), {folder}),
                                      TaskDialogIconQuestion, {.cancel = false, .yes = true, .no = true}, kDialogNo);
    if (answer == kDialogYes) {
        settings.getFolderMRUList()->remove(folder);
        settings.setBatchDirectory(u"");
        settings.setSingleFolder(false);
        SettingsSaveNotice::save(settings);
        window_.reselectSaveOption(false);
    }
    return false;
}

bool OptimizeCommand::confirmReplace(PPSettings& settings, OptimizeResult& result) {
    const LaunchedFromEmailClient launch(workflow_);
    // The resolver keeps a reference to the settings: they must outlive it.
    const std::shared_ptr<PPSettings> current = workflow_.makeSettings();
    const OutputPathResolver resolver(*current, launch);
    // A desktop launch asks whenever originals would be replaced; a shell launch asks only if it
    // is itself one that replaces originals.
    const bool asks = launch.getLaunchMode() == LaunchModeDesktop ||
                      (launch.isShellLaunch() && launch.isShellReplaceOriginals());
    if (resolver.outputMode() != OutputReplaceOriginal || !asks || settings.getSuppressReplaceWarning())
        return true;
    const std::vector<TRMTaskDialogButton> none;
    TRMTaskDialog dialog(window_.windowHandle(), IDS_REPLACE_ORIGINALS_TITLE, IDS_REPLACE_ORIGINALS_INSTRUCTION,
                         IDS_REPLACE_ORIGINALS_CONTENT, none);
    dialog.footer = formatMessage(loadString(IDS_REPLACE_RISK_LINK), {kHelpTopicReplaceOriginalRisk});
    dialog.mainIcon = TaskDialogIconWarning;
    dialog.commonButtons = {.cancel = false, .yes = true, .no = true};
    dialog.defaultButton = kDialogNo;
    dialog.verificationText = loadString(IDS_DONT_SHOW_AGAIN);
    // Any answer but Yes stops the run, and a ticked box is then ignored, so refusing once never
    // silences the warning. A refused shell launch also ends the window, while a desktop window
    // stays open.
    if (dialog.show() != kDialogYes) {
        result.endWindow = launch.isShellLaunch();
        return false;
    }
    if (dialog.verificationChecked) {
        settings.setSuppressReplaceWarning(true);
        SettingsSaveNotice::save(settings);
    }
    return true;
}

bool OptimizeCommand::resolveCollisions(WindowHandle owner, OptimizeResult& result) {
    const LaunchedFromEmailClient launch(workflow_);
    // Explorer zip and e-mail runs optimise their own copies in place: nothing goes where the
    // user's settings put copies or backups, so nothing there can be in the way.
    if (launch.isShellLaunch() && launch.worksOnCopies())
        return true;
    // The temporary settings live until the end of this statement, long enough for the resolver
    // that refers to them.
    const int mode = OutputPathResolver(*workflow_.makeSettings(), launch).outputMode();
    if (mode != OutputBackupAndReplace && mode != OutputOptimizedCopy)
        return true;
    int taken = 0;
    // Marking comes before the early return below, so the entries carry fresh destination states
    // even when there is nothing to ask.
    markDestinations(taken, mode);
    if (taken == 0)
        return true;

    const std::vector<TRMTaskDialogButton> buttons{{IDS_REPLACE_FILES_BUTTON, u"", kReplaceButton},
                                                   {IDS_SKIP_FILES_BUTTON, u"", kSkipButton},
                                                   {IDS_KEEP_BOTH_BUTTON, u"", kKeepBothButton}};
    TRMTaskDialog dialog(owner, IDS_REPLACE_OR_SKIP_TITLE, -1, -1, buttons);
    dialog.mainInstruction = taken == 1 ? loadString(IDS_DESTINATION_SAME_NAME)
                                        : formatMessage(loadString(IDS_DESTINATION_SAME_NAMES), {qvutils::decimalText(taken)});
    const int files = workflow_.fileCount();
    dialog.content = files == 1 ? loadString(IDS_OPTIMIZING_ONE_FILE)
                                : formatMessage(loadString(IDS_OPTIMIZING_FILES), {qvutils::decimalText(files)});
    // Skip is the default, so confirming without choosing leaves the existing files as they are.
    dialog.defaultButton = kSkipButton;
    switch (dialog.show()) {
    case kReplaceButton:
        workflow_.setCollisionAction(CollisionReplace);
        break;
    case kSkipButton:
        workflow_.setCollisionAction(CollisionSkip);
        break;
    case kKeepBothButton:
        workflow_.setCollisionAction(CollisionKeepBoth);
        break;
    case kDialogCancel:
        result.endWindow = workflow_.getLaunchMode() == LaunchModeShell;
        return false;
    // Any other answer lets the run go on with the collision action the workflow already had.
    default:
        break;
    }
    return true;
}

// Sets every entry's destination state; taken counts the entries whose copy (mode 1) or backup
// (mode 0) already exists.
void OptimizeCommand::markDestinations(int& taken, int mode) {
    const auto snapshot = workflow_.makeSettings();
    const LaunchedFromEmailClient launch(workflow_);
    const OutputPathResolver resolver(*snapshot, launch);
    FileManager files;
    std::unordered_map<std::u16string, int> names;
    for (int i = 0; i < workflow_.fileCount(); ++i) {
        const auto entry = workflow_.getFile(i);
        // The count is per file name without its folder, and the first file of a name gets 1. For
        // a/x.pdf and then b/x.pdf, seen is 1 and 2, so with a single folder only the second is
        // marked as a same name.
        const int seen = ++names[qvutils::fileName(entry->sourcePath)];
        std::u16string output, backup;
        resolver.resolvePaths(entry->sourcePath, output, backup);
        // An output path equal to the source is the file itself and not a collision. The backup is
        // looked at only when no copy was found, so a copy wins if both exist.
        const bool copyExists = !output.empty() && output != entry->sourcePath && files.fileExists(output);
        const bool backupExists = !copyExists && !backup.empty() && files.fileExists(backup);
        const bool sameName = snapshot->getSingleFolder() && seen > 1;
        if (copyExists)
            entry->destinationState = sameName ? DestinationCopyExistsSameName : DestinationCopyExists;
        else if (backupExists)
            entry->destinationState = sameName ? DestinationBackupExistsSameName : DestinationBackupExists;
        else
            entry->destinationState = sameName ? DestinationSameNameInRun : DestinationFree;
        // Only the plain state of the current mode counts. If two files named x.pdf go to a single
        // folder that already has one, the first adds 1 and the second, marked as a same name,
        // adds nothing, so the question speaks of one file.
        if (entry->destinationState == (mode == OutputOptimizedCopy ? DestinationCopyExists : DestinationBackupExists))
            ++taken;
    }
}
