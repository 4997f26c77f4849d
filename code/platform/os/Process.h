// Starting programs: posix_spawn with an argument vector, never through a shell.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/LiveTemporary.h"
#include "platform/os/Win32Error.h"

namespace os {

struct ProcessResult {
    Win32Error startError = 0; // not 0 when the program could not be started
    bool exited = false;       // false when it died by a signal
    int exitCode = -1;
    int signal = 0;
};

// Runs the program (searched in PATH when it has no "/") with the arguments and waits for it.
// argv[0] is passed as given. Standard output and error go to /dev/null unless captureOutput
// is given, which then receives both.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& argv,
                         std::string* captureOutput = nullptr);

// Starts the program like runProcess but does not wait for it: a background thread reaps it when
// it ends. For handing a document or address to the desktop's opener (xdg-open). The result is
// only whether the program could be started.
Win32Error startProcess(const std::string& program, const std::vector<std::string>& argv);

// The full path of the program as PATH finds it (the first executable regular file of that name);
// empty when there is none. A name with a "/" is returned as it is when it is executable.
std::string findProgram(const std::string& name);

// Starts body on a new thread held by thread (which must hold none). ERROR_SUCCESS_, or why no
// thread could be made; nothing runs then. body must not throw (the process would end).
Win32Error startThread(std::thread& thread, std::function<void()> body);

// A program started without waiting for it: the caller waits later, with or without a time
// limit, or lets it run on. Standard input reads /dev/null, output and error are the caller's
// (or /dev/null when asked), and no other descriptor is passed on. Used from one thread at a time.
class ChildProcess {
public:
    ChildProcess() = default;
    // A child still running is detached.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program (a path, never searched in PATH) with argv, argv[0] passed as given. With
    // newSession the child leads a session of its own, so the end of the caller's terminal or
    // session does not end it. ERROR_SUCCESS_, or why it could not be started (nothing runs then).
    Win32Error start(const std::string& program, const std::vector<std::string>& argv, bool newSession,
                     bool discardOutput = false);
    bool started() const { return pid_ > 0; }
    // Its process number; -1 when it is not started (or was waited for).
    int pid() const { return pid_; }

    // Waits until the child ends, at most timeoutMs (a negative time waits without limit) and
    // without spinning: the call sleeps until the child ends or the time is up. True with the
    // result when it has ended; false when it still runs. A child that is not started (or was
    // already waited for) gives true with startError ERROR_INVALID_HANDLE.
    bool wait(int timeoutMs, ProcessResult& result);

    // Lets the child run on without us; it is reaped in the background, so it never lingers.
    void detach();

    // Ends the child at once (SIGKILL), with every process of its group when it was started in a
    // session of its own, and reaps it. Nothing happens when it is not started.
    void kill();
    // From now until it is waited for, killed or detached, a signal that ends this process ends
    // the child first, as kill() does (see LiveTemporary.h).
    void killOnEndSignals();

private:
    int pid_ = -1;
    int pidfd_ = -1;  // readable when the child has ended; -1 where the kernel has no pidfd
    bool newSession_ = false;
    LiveTemporary live_;
};

} // namespace os
