// The numbers one run of the desktop program speaks: results of its windows, the outcome of a
// progress run and the exit codes the integrations act on.
#pragma once

#include "services/DialogIds.h"
#include "services/WindowHandle.h"

enum ProgressOutcome : int {
    ProgressShowResults = 0,
    ProgressCancelledBeforeFirstStep = 1,
    ProgressDone = 2,
    ProgressCancelled = 3,
    ProgressSendOriginals = 4,
    ProgressSendZipped = 5,
};

// Exit codes of the process. A parent on Linux sees the low 8 bits (233, 234, 235); the shared
// launch module maps them back.
enum ExitCode : int {
    ExitDone = 0,
    ExitCancelled = 1001,
    ExitSendOriginals = 1002,
    ExitSendZipped = 1003,
};

// The answer to "Replace or Skip Files" for outputs whose name is taken.
enum CollisionAction : int {
    CollisionReplace = 0,
    CollisionKeepBoth = 1, // the new file gets a numbered name
    CollisionSkip = 2,
};
