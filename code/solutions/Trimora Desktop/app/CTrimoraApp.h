// The application object: prepares the process (default name modifiers, XML platform, restart
// registration, the first use of the desktop and Explorer settings), reads the command line, makes
// sure one interactive instance runs per desktop session, and hands the run to the workflow, whose
// result becomes the exit code. A second interactive instance hands its file arguments to the
// running one and ends with 0. Toolkit-free: the platform comes in through its interfaces.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/HandOverInbox.h"
#include "services/IInstanceChannel.h"
#include "services/IRestartRegistration.h"
#include "workflow/commandline/CommandLine.h"

class CTrimoraApp {
public:
    struct Platform {
        IInstanceChannel& channel;
        IRestartRegistration& restart;
        HandOverInbox::Post post;     // a call queued on the user-interface event loop
        std::function<void()> raise;  // brings the program's front window forward
    };
    // The workflow's run over the command line; its result is the exit code.
    using Run = std::function<int(CTrimoraApp& app, const CommandLine& commandLine)>;

    CTrimoraApp(Platform platform, Run run);

    // Does all the work with the process arguments (UTF-8, the program first); always false (the
    // program's loop runs inside the workflow).
    bool InitInstance(const std::vector<std::string>& arguments);
    // The process exit code: the run's result, 0 when no run took place, kExitCodeFailed after an
    // error that escaped the run.
    int ExitInstance() const { return exitCode_; }

    // Where the running instance queues what later instances hand over; the main window takes
    // the queue as its receiver.
    HandOverInbox& handOverInbox() { return inbox_; }

    // An error escaped: never 0, which integrations read as "done", nor one of the codes that carry
    // a decision (1001 to 1003).
    static constexpr int kExitCodeFailed = 1;

    // "{501273A6-C01E-11DB-9F3D-005056C00008}-" and the desktop's name, or "-Win9x" without one.
    static std::u16string singleInstanceName(std::u16string_view desktopName);

private:
    void run(const std::vector<std::string>& arguments);
    // True when another instance holds the desktop: the files went to it and this one ends.
    bool handOverToRunningInstance(const CommandLine& commandLine);

    Platform platform_;
    Run run_;
    HandOverInbox inbox_;
    int exitCode_ = 0;
};
