#include "Isolation.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/errors/Exception.h"
#include "platform/os/Files.h"
#include "platform/os/LiveTemporary.h"
#include "utils/Sanitizers.h"

Outcome runGuarded(const std::function<Outcome()>& fn) {
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        return {-1, "memory limit exceeded"};
    } catch (const std::exception& e) {
        return {-1, std::string("failed: ") + e.what()};
    } catch (...) {
        return {-1, "failed: unknown exception"};
    }
}

namespace {

void writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= std::size_t(n);
    }
}

} // namespace

namespace {

// What the child reports (bytes written, then the outcome text) once fn has returned; the pipe is
// read until the child closes it or the time is up. live is the child's registration, released
// before it is reaped.
Outcome watchChild(pid_t pid, int fd, int timeoutSeconds, os::LiveTemporary& live) {
    std::string message;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        message.append(buffer, std::size_t(n));
    }
    ::close(fd);
    if (timedOut)
        ::kill(pid, SIGKILL);
    live.release();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut)
        return {-1, "time-out after " + std::to_string(timeoutSeconds) + " s"};
    if (WIFSIGNALED(status))
        return {-1, std::string("crash: signal ") + std::to_string(WTERMSIG(status)) + " (" + ::strsignal(WTERMSIG(status)) + ")"};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, "crash: exit status " + std::to_string(WEXITSTATUS(status))};
    const std::size_t newline = message.find('\n');
    if (newline == std::string::npos)
        return {-1, "crash: no result from the child"};
    return {std::stoll(message.substr(0, newline)), message.substr(newline + 1)};
}

} // namespace

Outcome runIsolated(const std::function<Outcome(const std::string& output)>& fn, const std::string& output,
                    int timeoutSeconds, long memoryLimitMB) {
    std::string folder = os::nativePath(os::tempDirectory()) + "trimora-bench-XXXXXX";
    if (!::mkdtemp(folder.data()))
        return {-1, std::string("failed: temporary folder: ") + std::strerror(errno)};
    const std::string result = folder + "/result";
    os::LiveTemporary liveFolder(os::fromNativePath(folder), os::LiveTemporary::Kind::Folder);
    const auto removeFolder = [&folder, &liveFolder] {
        liveFolder.release();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    };
    int fds[2];
    if (::pipe(fds) != 0) {
        removeFolder();
        return {-1, std::string("failed: pipe: ") + std::strerror(errno)};
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        removeFolder();
        return {-1, std::string("failed: fork: ") + std::strerror(errno)};
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::setenv("TMPDIR", folder.c_str(), 1);
#ifdef TRM_ADDRESS_SANITIZER
        (void)memoryLimitMB; // its shadow memory needs far more address space than any limit
#else
        const rlim_t bytes = rlim_t(memoryLimitMB) << 20;
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        std::string message;
        {
            const Outcome o = runGuarded([&] { return fn(result); });
            message = std::to_string(o.outputBytes) + "\n" + o.text;
        }
        writeAll(fds[1], message);
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    os::LiveTemporary liveChild = os::LiveTemporary::childProcess(pid, false);
    Outcome outcome = watchChild(pid, fds[0], timeoutSeconds, liveChild);
    if (outcome.outputBytes >= 0)
        outcome = runGuarded([&] {
            const Outcome placed{placeOutput(os::fromNativePath(result), output), outcome.text};
            return placed;
        });
    removeFolder();
    return outcome;
}
