// Starting the desktop program from an integration, and reading its exit code.
//
// The command line is an argument vector: each switch and each path is one argument, passed to
// the program as it stands. Nothing is quoted or split again, so no text inside a path can become
// a switch. The integrations build it as:
//   Explorer:  "/files" LISTFILE [SWITCH]          started with startDetached
//   ribbon:    "/addin" DOCUMENT                   started with startDetached
//   Notes:     "/notes" LISTFILE                   start, then wait()
//   Outlook:   ["/hwnd=HANDLE"] "/outlook" LISTFILE  start, then wait(slice, pump)
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/Process.h"

class DesktopProcess {
public:
    // The exit codes the desktop program ends with (a Linux exit status keeps 8 bits of them).
    static constexpr int kExitDone = 0;
    static constexpr int kExitCancelled = 1001;
    static constexpr int kExitSendOriginals = 1002;
    static constexpr int kExitSendZipped = 1003;

    // Starts program (the full path that readInstalledExePath gave) with the arguments; false when
    // it cannot be started (missing, not executable, a path that is not valid UTF-16). The child
    // inherits the caller's environment and current folder, and no descriptor but the standard
    // output and error.
    bool start(const std::u16string& program, const std::vector<std::u16string>& arguments);

    // Starts it and lets it run on in a session of its own: the caller never waits and never
    // reads its exit code (Explorer and ribbon launches). False when it cannot be started.
    static bool startDetached(const std::u16string& program, const std::vector<std::u16string>& arguments);

    // Waits without limit for the program started by start(). Its exit code, or nothing when it
    // died by a signal or was never started.
    std::optional<int> wait();
    // The same, calling between() after every slice of waiting while the program runs, so a
    // host can serve its own events; the wait itself sleeps.
    std::optional<int> wait(std::chrono::milliseconds slice, const std::function<void()>& between);

    // The desktop program's exit code from an 8-bit exit status: 233, 234 and 235 are read back
    // as 1001, 1002 and 1003, every other status as it is; death by a signal (or a failed wait)
    // gives nothing.
    static std::optional<int> exitCodeOf(const os::ProcessResult& result);

private:
    bool startChild(const std::u16string& program, const std::vector<std::u16string>& arguments,
                    bool newSession);

    os::ChildProcess child_;
};
