#include "platform/os/Process.h"

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace os {

namespace {

// posix_spawn, searching PATH when the program has no "/"; standard input from /dev/null, standard
// output and error to outputFd, or to /dev/null when it is -1. Returns the error number.
int spawn(const std::string& program, const std::vector<std::string>& argv, int outputFd, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
        posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int rc = program.find('/') == std::string::npos
                       ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, args.data(), environ)
                       : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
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
    const int rc = spawn(program, argv, pipefd[1], pid);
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
        result.startError = win32FromErrno(rc);
        return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            result.startError = win32FromErrno(errno);
            return result;
        }
    }
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

Win32Error startProcess(const std::string& program, const std::vector<std::string>& argv) {
    pid_t pid = 0;
    const int rc = spawn(program, argv, -1, pid);
    if (rc != 0)
        return win32FromErrno(rc);
    // Reaped by its own pid only, so no other child of the process is touched.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return ERROR_SUCCESS_;
}

} // namespace os
