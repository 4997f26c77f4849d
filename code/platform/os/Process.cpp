/*
 * Starts programs and sees that their ends are collected. All launches go through spawn, which
 * returns an error number instead of setting errno. runProcess waits in the call, startProcess
 * leaves the reaping to a background thread, and ChildProcess lets its owner choose between wait,
 * kill and detach. Children are waited for by their own pid, so each must be reaped exactly once:
 * after that its number may belong to another process.
 */
#include "platform/os/Process.h"

#include "platform/os/FaultInjection.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace os {

namespace {

constexpr int kNullOutput = -1;     // standard output and error to /dev/null
constexpr int kCallersOutput = -2;  // standard output and error stay the caller's

struct SpawnOptions {
    bool searchPath = true;  // posix_spawnp when the program has no "/"
    int outputFd = kNullOutput;
    bool closeOtherDescriptors = false;
    bool newSession = false;
};

// posix_spawn with standard input from /dev/null; returns the error number.
int spawn(const std::string& program, const std::vector<std::string>& argv, const SpawnOptions& options, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates at 1 and 2 do not inherit close-on-exec, so they survive into the program
    // even when outputFd itself does not.
    if (options.outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, options.outputFd, 1);
        posix_spawn_file_actions_adddup2(&actions, options.outputFd, 2);
    } else if (options.outputFd == kNullOutput) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // Comes after the duplications because outputFd may itself be 0 when the caller runs with
    // standard input closed; opening 0 earlier would replace it.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Runs last, when 0 to 2 are already set up and the higher descriptors are no longer needed.
    if (options.closeOtherDescriptors)
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.newSession)
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // The vector must end with a null pointer. The others point into argv's strings, which outlive
    // the call.
    args.push_back(nullptr);
    const int rc = options.searchPath && program.find('/') == std::string::npos
                       ? ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, args.data(), environ)
                       : ::posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

// Blocking waitpid; false with errno set when it fails for another reason than a signal.
bool waitForStatus(pid_t pid, int& status) {
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return true;
}

// Reaped by its own pid only, so no other child of the process is touched.
void reapInBackground(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        waitForStatus(pid, status);
    }).detach();
}

ProcessResult resultOf(int status) {
    ProcessResult result;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // exited stays false and exitCode stays -1 here, so a program killed by SIGKILL gives
        // signal 9 and no exit code.
        result.signal = WTERMSIG(status);
    }
    return result;
}

// Whether the child has ended, without reaping it.
bool hasEnded(pid_t pid) {
    // Zeroed because waitid with WNOHANG also returns 0 while the child runs; si_pid staying 0
    // tells the two apart.
    siginfo_t info{};
    int rc;
    while ((rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT)) < 0 && errno == EINTR) {
    }
    return rc < 0 || info.si_pid != 0;  // a failure is left for waitpid to report
}

// True when the child ends within the time (it is not reaped yet). Sleeps, never spins.
bool endsWithin(pid_t pid, int pidfd, int timeoutMs) {
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        int n;
        while ((n = ::poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
        }
        // Zero means the time ran out. A poll error counts as ended, which sends the caller on to
        // waitpid.
        return n != 0;
    }
    // Kernels without pidfd: look, sleep the time, look again.
    if (hasEnded(pid))
        return true;
    // 1500 ms becomes 1 s and 500000000 ns. nanosleep writes the remaining time back into t, so an
    // interrupted sleep continues instead of starting over.
    timespec t{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
    return hasEnded(pid);
}

} // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& argv, std::string* captureOutput) {
    ProcessResult result;
    int pipefd[2] = {-1, -1};
    if (captureOutput && ::pipe2(pipefd, O_CLOEXEC) != 0) {
        result.startError = win32FromErrno(errno);
        return result;
    }
    pid_t pid = 0;
    // Without capture pipefd[1] is still -1, the value of kNullOutput, so the output goes to
    // /dev/null.
    const int rc = spawn(program, argv, SpawnOptions{.outputFd = pipefd[1]}, pid);
    // Our copy of the write end is closed before reading, or read would never report the end of
    // the output. Reading comes before waiting: a child blocked on a full pipe would not end.
    if (captureOutput) {
        ::close(pipefd[1]);
        if (rc == 0) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(pipefd[0], buffer, sizeof buffer)) != 0) {
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    break;
                }
                captureOutput->append(buffer, static_cast<std::size_t>(n));
            }
        }
        ::close(pipefd[0]);
    }
    if (rc != 0) {
        // The error comes from rc, as the spawn functions return it rather than set errno.
        result.startError = win32FromErrno(rc);
        return result;
    }
    int status = 0;
    if (!waitForStatus(pid, status)) {
        result.startError = win32FromErrno(errno);
        return result;
    }
    return resultOf(status);
}

std::string findProgram(const std::string& name) {
    auto executable = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos)
        return executable(name) ? name : std::string();
    const char* variable = std::getenv("PATH");
    const std::string path = variable ? variable : "/usr/local/bin:/usr/bin:/bin";
    // start may equal the size, so a trailing colon counts as an empty entry: "/bin:" tries "/bin"
    // first, then at start 5 the working folder.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        // An empty entry is the working folder, as the shell has it.
        const std::string folder = end == start ? std::string(".") : path.substr(start, end - start);
        if (const std::string candidate = folder + "/" + name; executable(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

Win32Error startThread(std::thread& thread, std::function<void()> body) {
    if (const int err = takeFault(FaultPoint::StartThread))
        return win32FromErrno(err);
    try {
        // Assigning to a std::thread that is still joinable ends the process, so the caller must
        // join or detach the old one first.
        thread = std::thread(std::move(body));
        return ERROR_SUCCESS_;
    } catch (const std::system_error& e) {
        return win32FromErrno(e.code().value());
    }
}

Win32Error startProcess(const std::string& program, const std::vector<std::string>& argv) {
    pid_t pid = 0;
    const int rc = spawn(program, argv, SpawnOptions{}, pid);
    if (rc != 0)
        return win32FromErrno(rc);
    reapInBackground(pid);
    return ERROR_SUCCESS_;
}

ChildProcess::~ChildProcess() { detach(); }

Win32Error ChildProcess::start(const std::string& program, const std::vector<std::string>& argv, bool newSession,
                               bool discardOutput) {
    // An earlier child is let go first; it runs on and is reaped in the background.
    detach();
    pid_t pid = 0;
    const SpawnOptions options{.searchPath = false,
                               .outputFd = discardOutput ? kNullOutput : kCallersOutput,
                               .closeOtherDescriptors = true,
                               .newSession = newSession};
    if (const int rc = spawn(program, argv, options, pid); rc != 0)
        return win32FromErrno(rc);
    pid_ = pid;
    // The child is not reaped yet, so the pid still names it even if it has already ended. A
    // failure leaves -1, and endsWithin then falls back to sleeping.
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    newSession_ = newSession;
    return ERROR_SUCCESS_;
}

bool ChildProcess::wait(int timeoutMs, ProcessResult& result) {
    result = ProcessResult();
    if (pid_ <= 0) {
        result.startError = ERROR_INVALID_HANDLE;
        return true;
    }
    if (timeoutMs >= 0 && !endsWithin(pid_, pidfd_, timeoutMs))
        return false;
    // Once reaped, the number may be reused, and a clean-up on a signal could then kill a
    // stranger.
    live_.release(); // before its number can be given to another process
    int status = 0;
    const bool waited = waitForStatus(pid_, status);
    // Saved because detach closes a descriptor, which may change errno.
    const int err = errno;
    // With pid_ at -1 the detach below only closes the pidfd and starts no second reaper.
    pid_ = -1;  // reaped, or lost to the caller's own waiting: nothing is left to detach
    detach();
    if (!waited)
        result.startError = win32FromErrno(err);
    else
        result = resultOf(status);
    return true;
}

void ChildProcess::detach() {
    live_.release();
    if (pidfd_ >= 0)
        ::close(pidfd_);
    pidfd_ = -1;
    if (pid_ > 0)
        reapInBackground(pid_);
    pid_ = -1;
}

void ChildProcess::kill() {
    // Essential before the call below: a target of -1 would address every process the caller may
    // signal.
    if (pid_ <= 0)
        return;
    ::kill(newSession_ ? -pid_ : pid_, SIGKILL);
    ProcessResult ignored;
    // Waits without limit, which reaps the child and resets this object for another start.
    wait(-1, ignored);
}

// Must be called after a successful start, since without a child it registers nothing. A new start
// drops the registration, so it has to be called again.
void ChildProcess::killOnEndSignals() {
    if (pid_ > 0)
        live_ = LiveTemporary::childProcess(pid_, newSession_);
}

} // namespace os
