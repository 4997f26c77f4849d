// The end of a run: after the last file and after the last zip step, by launch mode and settings,
// with the questions of e-mail runs.
#include "workflow/progress/ProgressDlgController.h"

#include <algorithm>
#include <charconv>

#include "help/HelpTopics.h"
#include "platform/os/Files.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "utils/TextConversion.h"
#include "workflow/common/SizeText.h"
#include "workflow/email/EmailHandOff.h"
#include "workflow/filelist/ListFile.h"
#include "workflow/progress/ProgressDlg.h"

namespace {

// Buttons of the two questions.
constexpr int kSendSmallest = 150;
// The tests in ProgressRunTest.cpp give their answers as plain numbers (151, 152, 170 to 172), so
// a change to these ids must be made there too.
constexpr int kSendOriginals = 151;
constexpr int kCancelSending = 152;
constexpr int kSendZipped = 170;
constexpr int kDontZip = 171;
constexpr int kCancelZipped = 172;

// A question that must be answered with one of its buttons: no Cancel, no Esc, no close box.
TaskDialogRequest question(int titleId, int instructionId, std::u16string content, int footerId,
                           std::u16string_view topic, std::vector<TaskDialogButton> buttons) {
    TaskDialogRequest request;
    request.title = loadString(titleId);
    request.mainInstruction = loadString(instructionId);
    request.content = std::move(content);
    request.footer = formatMessage(loadString(footerId), {topic});
    request.buttons = std::move(buttons);
    request.commonButtons.cancel = false;
    request.allowCancellation = false;
    return request;
}

// "%.f%%": no decimals, rounded.
std::u16string percentText(double value) {
    // std::to_chars writes no terminating zero, so the length comes from result.ptr. The one
    // caller passes a percentage of at most 100, which fits easily: 42.6 becomes "43%".
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 0);
    return qvutils::fromUTF8(std::string(text, result.ptr)) + u"%";
}

// An empty list counts as all JPEG, so an e-mail run with nothing listed ends without a zip.
bool allJPEG(const std::vector<std::u16string>& paths) {
    for (const auto& path : paths)
        if (!isJPEGFile(path))
            return false;
    return true;
}

} // namespace

// Sets end to true and never back to false: a path that goes on to zip leaves the caller's value
// as it found it.
void ProgressDlgController::finish(ProgressOutcome outcome, bool& end) {
    dialog_.setOutcome(outcome);
    end = true;
}

// The last test catches files that were optimised without trouble but whose copy lost some of the
// original's access rights. Without it such a run could end in silence.
bool ProgressDlgController::hasFilesToTellOf() const {
    return countProblemFiles(run_.files) > 0 || countUnfinishedFiles(run_.files) > 0 ||
           std::any_of(run_.files.begin(), run_.files.end(),
                       [](const auto& file) { return file->accessNarrowed.any(); });
}

// Only switches the mode and queues the step: the zipping begins when the dialog gets to the
// posted call, and by then mode_ must already be ModeZip.
void ProgressDlgController::startZipping() {
    mode_ = ModeZip;
    dialog_.post(ProgressDlg::StepInitZip);
}

void ProgressDlgController::onAllFilesDone(bool& end) {
    switch (getLaunchMode()) {
    case LaunchModeEmailClient:
        onEmailClientFilesDone(end);
        break;
    case LaunchModeShell:
        onExplorerFilesDone(end);
        break;
    default:
        dialog_.endNow(); // the results follow
        break;
    }
}

// The order of the checks matters: the question about flattened objects comes before any zip test,
// so that sending the originals or cancelling ends the run with no zip begun. Each later check
// either finishes the run or lets it fall through to startZipping.
void ProgressDlgController::onEmailClientFilesDone(bool& end) {
    const SettingsType type = getSettingsType();
    const bool enhanced = type == SettingsTypeOutlookEnhancedIntegration;
    if (type != SettingsTypeOutlook && !enhanced) {
        finish(ProgressDone, end); // Notes: never asks, never zips
        return;
    }
    const bool flattened = std::any_of(run_.files.begin(), run_.files.end(),
                                       [](const auto& file) { return file->embeddedObjectsFlattened; });
    if (settings_->getAskFlattenEO() && flattened) {
        const int answer = askFlattenQuestion(enhanced);
        // The remaining button, kSendSmallest, does not end the run: the optimised files still go
        // through the zip checks below.
        if (answer == kSendOriginals || answer == kCancelSending) {
            finish(answer == kSendOriginals ? ProgressSendOriginals : ProgressCancelled, end);
            return;
        }
    }
    if (run_.zipTarget == kNoCompression || !settings_->getEnableZip()) {
        if (enhanced)
            workflow_.showResults(nullptr);
        finish(ProgressDone, end);
        return;
    }
    // Whole kilobytes, rounded down, to match the unit of the setting: 2047 bytes count as 1 KB
    // and stay below a minimum of 2. A total equal to the minimum is zipped, and a minimum of 0
    // lets every size through.
    const auto totalKB = static_cast<std::int64_t>(listedFilesSize(run_.listedPaths) / 1024);
    if (totalKB < settings_->getMinZippedEmailSize() || allJPEG(run_.listedPaths)) {
        finish(enhanced && hasFilesToTellOf() ? ProgressShowResults : ProgressDone, end);
        return;
    }
    startZipping();
}

void ProgressDlgController::onExplorerFilesDone(bool& end) {
    const ShellAction action = getShellAction();
    // The mode test keeps a run that is already zipping from starting again. The range test
    // depends on the order of the ShellAction enumerators: one inserted between these two would be
    // zipped as well.
    if (mode_ == ModeOptimize && action >= ShellActionOptimizeZip && action <= ShellActionZipEmail) {
        startZipping();
        return;
    }
    if (action == ShellActionOptimizeEmail) {
        std::vector<std::u16string> attachments;
        bool originalsAttached = false;
        collectAttachments(run_.files, attachments, originalsAttached);
        // The mail program may read the attachments after this run is over, so the work folder
        // must outlive a successful hand-off. It is removed here only when sendEmail reports
        // failure. The run ends as ProgressDone either way.
        if (sendEmail(attachments, nullptr, originalsAttached))
            handWorkFolderToMail();
        else
            removeWorkFolder();
        finish(ProgressDone, end);
        return;
    }
    finish(hasFilesToTellOf() ? ProgressShowResults : ProgressDone, end);
}

int ProgressDlgController::askFlattenQuestion(bool enhanced) {
    std::vector<TaskDialogButton> buttons;
    // The enhanced integration saves rather than sends, so it has no button for the originals. Its
    // first button shares the id kSendSmallest, which lets the caller test the answer in one way
    // for both forms.
    if (enhanced)
        buttons = {{kSendSmallest, loadString(IDS_SAVE_SMALLEST_BUTTON)},
                   {kCancelSending, loadString(IDS_CANCEL_OPTIMIZATION_BUTTON)}};
    else
        buttons = {{kSendSmallest, loadString(IDS_SEND_SMALLEST_BUTTON)},
                   {kSendOriginals, loadString(IDS_SEND_ORIGINALS_BUTTON)},
                   {kCancelSending, loadString(IDS_CANCEL_SENDING_BUTTON)}};
    const TaskDialogRequest request =
        question(IDS_EMBEDDED_OBJECTS_TITLE, enhanced ? IDS_SAVE_SMALLEST : IDS_SEND_SMALLEST,
                 loadString(enhanced ? IDS_FLATTENED_SAVE_CONTENT : IDS_FLATTENED_SEND_CONTENT),
                 IDS_EMBEDDED_SETTINGS_LINK, kHelpTopicEmbeddedAlert, std::move(buttons));
    return windows_.showTaskDialog(dialog_.view().handle(), request).button;
}

// Decides what a finished zip is good for: it must be usable, then save enough, and only then may
// the user be asked. ProgressDone means that the separate files are sent; the zip itself is not
// deleted here.
ProgressOutcome ProgressDlgController::zipOutcome(bool zipUsable) {
    // Without a whole zip, or with a file that is neither in it nor reported back, the attachments
    // go as they are (each optimised): never "send zipped".
    if (!zipUsable || resultLineLost_)
        return ProgressDone;
    const std::uint64_t total = listedFilesSize(run_.listedPaths);
    const std::uint64_t zipSize = fileSizeOf(run_.zipTarget);
    // A total of 0 would divide by zero and counts as no reduction. Files of 2,000,000 bytes and a
    // zip of 1,500,000 give 100 - 75 = 25, which passes a minimum of 25 but not one of 30. A zip
    // larger than its files gives a negative value.
    const double reduction =
        total == 0 ? 0.0 : 100.0 - static_cast<double>(zipSize) / static_cast<double>(total) * 100.0;
    if (reduction < settings_->getMinZippedEmailReduction())
        return ProgressDone;
    // Explorer runs are never asked, whatever the setting says.
    if (!settings_->getAskZipAttachments() || getLaunchMode() == LaunchModeShell)
        return ProgressSendZipped;
    const std::u16string content =
        formatMessage(loadString(IDS_ZIP_QUESTION_CONTENT),
                      {formatFileSize(true, static_cast<std::int64_t>(total)),
                       formatFileSize(true, static_cast<std::int64_t>(zipSize)), percentText(reduction)});
    const TaskDialogRequest request =
        question(IDS_ZIP_ALERT_TITLE, IDS_ZIP_QUESTION, content, IDS_ZIP_SETTINGS_LINK, kHelpTopicZipSettings,
                 {{kSendZipped, loadString(IDS_SEND_ZIPPED_BUTTON)},
                  {kDontZip, loadString(IDS_DONT_ZIP_BUTTON)},
                  {kCancelZipped, loadString(IDS_CANCEL_SENDING_BUTTON)}});
    switch (windows_.showTaskDialog(dialog_.view().handle(), request).button) {
    case kDontZip:
        return ProgressDone;
    case kCancelZipped:
        return ProgressCancelled;
    default:
        return ProgressSendZipped;
    }
}

// Explorer runs have no list file to report on: the user is told what the zip lacks.
void ProgressDlgController::tellZipProblems(bool written) {
    // Silent without a zip target, or when the zip was written with every file in it. A zip that
    // was not written is always told of, even with no file in leftOut_.
    if (run_.zipTarget.empty() || (written && leftOut_.empty()))
        return;
    TaskDialogRequest notice;
    notice.title = ProgressDlg::productTitle();
    notice.mainInstruction =
        formatMessage(loadString(written ? IDS_FILES_NOT_ZIPPED : IDS_ZIP_NOT_CREATED), {run_.zipTarget});
    // The line break goes before each path except the first, so the text neither starts nor ends
    // with an empty line.
    for (const auto& path : leftOut_)
        notice.content += (notice.content.empty() ? u"" : u"\n") + path;
    notice.icon = written ? TaskDialogIconWarning : TaskDialogIconError;
    notice.commonButtons = {.ok = true, .cancel = false};
    windows_.showTaskDialog(dialog_.view().handle(), notice);
}
