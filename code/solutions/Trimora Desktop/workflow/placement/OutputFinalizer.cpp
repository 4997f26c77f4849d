#include "workflow/placement/OutputFinalizer.h"

#include "platform/os/Files.h"
#include "platform/os/Trash.h"
#include "strings/DesktopStringIds.h"
#include "workflow/filelist/FileToOptimize.h"
#include "workflow/placement/OutputPathResolver.h"
#include "workflow/placement/PlacementNames.h"
#include "workflow/run/WorkflowCodes.h"

namespace {
constexpr std::u16string_view kReplacedSuffix = u"_trma";
}

void OutputFinalizer::fail(int messageId) {
    const HRESULTErrorDetail error = files_.lastError();
    lastResult_ = static_cast<os::HRESULT>(error.getErrorCode());
    lastText_.clear();
    lastMessageId_ = messageId;
}

PlacementResult OutputFinalizer::finalize(bool silent) {
    const OutputPathResolver resolver(settings_, launch_);
    const std::u16string input = names_.getInputPath();
    std::u16string output, backup;
    resolver.resolvePaths(input, output, backup);
    const OutputFinalizationMode mode = resolver.outputMode();
    int keep = CollisionKeepBoth;
    // Refused before anything is written, so no backup is left beside it either.
    if (resolver.refusesReplacing(input)) {
        lastResult_ = os::E_ACCESSDENIED;
        lastText_.clear();
        lastMessageId_ = IDS_CANNOT_REPLACE_ORIGINAL;
        return {false, PlacementResult::CopyFailed};
    }

    if (mode == OutputReplaceOriginal) {
        backup.clear();
    } else {
        std::u16string& target = mode == OutputOptimizedCopy ? output : backup;
        const int noPath = mode == OutputOptimizedCopy ? PlacementResult::NoOutputPath : PlacementResult::NoBackupPath;
        if (target.empty())
            return {false, noPath};
        if (files_.fileExists(target)) {
            // The original itself is never the target of a copy, whatever was answered.
            const bool isInput = target == input || os::isSameFile(target, input);
            const int state = names_.getDestinationState();
            if (!isInput && (state == DestinationCopyExists || state == DestinationBackupExists)) {
                keep = collisions_.getCollisionAction();
                if (keep == CollisionSkip)
                    return {true, PlacementResult::Placed};
            }
            if (isInput || keep != CollisionReplace) {
                target = makeUniquePath(target, files_);
                if (target.empty())
                    return {false, noPath};
            }
        }
    }
    if (silent)
        backup.clear();
    names_.setOutputPath(output);
    names_.setBackupPath(backup);

    if (!backup.empty() && !files_.copyFile(input, backup, keep == CollisionKeepBoth)) {
        fail(IDS_CANNOT_WRITE_BACKUP);
        return {false, PlacementResult::BackupFailed};
    }
    os::AccessNarrowing narrowed = backup.empty() ? os::AccessNarrowing{} : files_.accessNarrowed();
    if (output.empty())
        return {false, PlacementResult::Placed, narrowed};
    const int code = replaceOutput(output, mode, mode == OutputOptimizedCopy && keep == CollisionKeepBoth);
    if (code == PlacementResult::Placed)
        narrowed |= files_.accessNarrowed();
    return {false, code, narrowed};
}

int OutputFinalizer::replaceOutput(const std::u16string& output, int mode, bool failIfExists) {
    std::u16string aside;
    if (mode == OutputReplaceOriginal) {
        // The original steps aside under a free sibling name, to the trash once the result is in
        // place; when it cannot step aside nothing is replaced.
        aside = makeUniquePath(makeTempSiblingName(output, std::u16string(kReplacedSuffix)), files_);
        const os::Win32Error err = aside.empty() ? os::ERROR_FILE_EXISTS : os::moveFileNoReplace(output, aside);
        if (err != os::ERROR_SUCCESS_) {
            lastResult_ = os::hresultFromWin32(static_cast<long>(err));
            lastText_.clear();
            lastMessageId_ = IDS_CANNOT_REPLACE_ORIGINAL;
            return PlacementResult::CopyFailed;
        }
    }
    // The result stands for the original: a new file takes the original's permissions.
    if (!files_.copyFileRetrying(resultPath_, output, failIfExists, aside.empty() ? names_.getInputPath() : aside)) {
        fail(IDS_CANNOT_REPLACE_ORIGINAL);
        if (!aside.empty() && os::moveFileNoReplace(aside, output) != os::ERROR_SUCCESS_)
            originalKeptAs_ = aside;
        return PlacementResult::CopyFailed;
    }
    if (aside.empty())
        return PlacementResult::Placed;
    // Restored from the trash, the old version comes back under its own name.
    const os::Win32Error trashed = os::moveToTrash(aside, output);
    if (trashed == os::ERROR_SUCCESS_)
        return PlacementResult::Placed;
    // No trash of its volume takes it: the original goes back in place of the result, and the
    // user hears of it, rather than finding a copy of every original left beside its result.
    lastResult_ = os::hresultFromWin32(static_cast<long>(trashed));
    lastText_.clear();
    lastMessageId_ = IDS_ORIGINAL_NOT_TRASHED;
    if (os::moveFileReplace(aside, output) != os::ERROR_SUCCESS_)
        originalKeptAs_ = aside;
    return PlacementResult::NotTrashed;
}
