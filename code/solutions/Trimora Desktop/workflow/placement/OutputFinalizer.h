// Puts one file's result where the user wants it: an optimised copy beside the original (or in
// the one folder), the original replaced after a backup copy, or replaced with its old version
// sent to the trash. Names already taken get a numbered name, or the run's collision answer
// decides for those the Optimize command asked about. An original is never lost: a backup that
// fails stops before the original is touched, a replacement that fails leaves (or puts back) the
// original at its path, so does one whose old version no trash of its volume takes, and a target
// that is the input itself is never written over.
#pragma once

#include <string>

#include "settings/object/IDesktopSettings.h"
#include "workflow/callbacks/ICollisionResolution.h"
#include "workflow/callbacks/IInOutFilenames.h"
#include "workflow/callbacks/ILaunchedFromEmailClient.h"
#include "workflow/placement/IFileManager.h"
#include "workflow/placement/PathReadWriteError.h"

struct PlacementResult {
    enum Code : int {
        Placed = 0,
        BackupFailed = 1,
        CopyFailed = 2,
        NoOutputPath = 3,
        NoBackupPath = 4,
        // No trash of the original's volume took its old version: the original was put back.
        NotTrashed = 5,
    };
    bool skipped = false;
    int code = Placed;
    // Who lost the access the original gave them on the backup or the result (no one gained any).
    os::AccessNarrowing accessNarrowed{};
};

class OutputFinalizer {
public:
    // None is owned; all must outlive the finaliser.
    OutputFinalizer(const std::u16string& resultPath, IFileManager& files, IInOutFilenames& names,
                    const IDesktopSettings& settings, const ILaunchedFromEmailClient& launch,
                    ICollisionResolution& collisions)
        : resultPath_(resultPath), files_(files), names_(names), settings_(settings), launch_(launch),
          collisions_(collisions) {}

    // silent: no backup is made (e-mail and Explorer runs that replace work copies).
    PlacementResult finalize(bool silent);

    // After codes 1, 2 and 5: what failed.
    PathReadWriteError lastError() const { return PathReadWriteError(lastResult_, lastText_, lastMessageId_); }
    // Set when a failed replacement could not put the original back: where it is now.
    const std::u16string& originalKeptAs() const { return originalKeptAs_; }

private:
    // The placement's code: placed, the copy failed, or the trash refused the old version.
    int replaceOutput(const std::u16string& output, int mode, bool failIfExists);
    void fail(int messageId);

    std::u16string resultPath_;
    IFileManager& files_;
    IInOutFilenames& names_;
    const IDesktopSettings& settings_;
    const ILaunchedFromEmailClient& launch_;
    ICollisionResolution& collisions_;
    os::HRESULT lastResult_ = os::S_OK;
    std::u16string lastText_;
    int lastMessageId_ = 0;
    std::u16string originalKeptAs_;
};
