#include "platform/os/LiveTemporary.h"

#include <cerrno>
#include <csignal>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/os/Files.h"

namespace os {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kChildEndWaitMs = 2000;
constexpr long kSettleNs = 50000000L;

struct Entry {
    std::string path; // empty for a process
    LiveTemporary::Kind kind = LiveTemporary::Kind::File;
    int pid = 0;
    bool wholeGroup = false;
};

struct Registry {
    std::mutex mutex;
    std::map<std::uint64_t, Entry> entries;
    std::uint64_t nextId = 1;
    bool ending = false; // a signal is ending the process
};

// Never destroyed: a signal may come while the process runs its exit handlers.
Registry& registry() {
    static Registry* const instance = new Registry;
    return *instance;
}

void removeEntry(const Entry& entry);

std::uint64_t add(Entry entry) {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    if (r.ending) {
        // Made while the process ends: it goes at once, and this thread waits for the end.
        lock.unlock();
        removeEntry(entry);
        for (;;)
            ::pause();
    }
    const std::uint64_t id = r.nextId++;
    r.entries.emplace(id, std::move(entry));
    return id;
}

// Written before the handlers are installed, only read by them.
int signalPipe[2] = {-1, -1};
pid_t owner = 0;

void onEndSignal(int signal) {
    const int saved = errno;
    if (::getpid() != owner) {
        // A process forked from ours: no clean-up thread runs there, so the signal does what it
        // would have done (once this handler returns, the raised signal is delivered).
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction(signal, &byDefault, nullptr);
        ::raise(signal);
    } else {
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    }
    errno = saved;
}

// Waits (without reaping: its owner may still do that) until the process has ended.
void waitUntilEnded(int pid) {
    for (int waited = 0; waited < kChildEndWaitMs; waited += 10) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
            return;
        const timespec pause{0, 10000000L};
        ::nanosleep(&pause, nullptr);
    }
}

void removeEntry(const Entry& entry) {
    if (entry.pid > 0) {
        ::kill(entry.wholeGroup ? -entry.pid : entry.pid, SIGKILL);
        waitUntilEnded(entry.pid);
    } else if (entry.kind == LiveTemporary::Kind::Folder) {
        removeOwnFolderTree(fromNativePath(entry.path), LiveTemporary::kFolderDepth);
    } else {
        ::unlink(entry.path.c_str());
    }
}

void removeEverything(const std::map<std::uint64_t, Entry>& entries) {
    // The programs first, so that none writes into a folder while it goes.
    for (const auto& [id, entry] : entries)
        if (entry.pid > 0)
            removeEntry(entry);
    for (const auto& [id, entry] : entries)
        if (entry.pid <= 0)
            removeEntry(entry);
}

void cleanUpThread() {
    sigset_t signals;
    ::sigemptyset(&signals);
    for (const int signal : kEndSignals)
        ::sigaddset(&signals, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    unsigned char number = 0;
    for (;;) {
        const ssize_t n = ::read(signalPipe[0], &number, 1);
        if (n == 1)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
    Registry& r = registry();
    {
        const std::lock_guard lock(r.mutex);
        r.ending = true;
        removeEverything(r.entries);
    }
    // Another thread may have just made a file it has yet to register: registering it now
    // removes it (add), given a moment to get there.
    const timespec settle{0, kSettleNs};
    ::nanosleep(&settle, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(number, &byDefault, nullptr);
    ::raise(number);
    ::_exit(128 + number); // not reached: the signal is not blocked in this thread
}

} // namespace

LiveTemporary::LiveTemporary(std::u16string_view path, Kind kind) : id_(add({nativePath(path), kind, 0, false})) {}

LiveTemporary LiveTemporary::childProcess(int pid, bool wholeGroup) {
    LiveTemporary child;
    child.id_ = add({{}, Kind::File, pid, wholeGroup});
    return child;
}

LiveTemporary::LiveTemporary(LiveTemporary&& other) noexcept : id_(other.id_) { other.id_ = 0; }

LiveTemporary& LiveTemporary::operator=(LiveTemporary&& other) noexcept {
    if (this != &other) {
        release();
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void LiveTemporary::release() {
    if (id_ == 0)
        return;
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    r.entries.erase(id_);
    id_ = 0;
}

void removeLiveTemporariesOnSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (::pipe2(signalPipe, O_CLOEXEC) != 0)
            return;
        ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK); // a handler never waits
        owner = ::getpid();
        try {
            std::thread(cleanUpThread).detach();
        } catch (const std::system_error&) {
            ::close(signalPipe[0]);
            ::close(signalPipe[1]);
            return;
        }
        for (const int signal : kEndSignals) {
            struct sigaction previous {};
            if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
                continue;
            struct sigaction handler {};
            handler.sa_handler = onEndSignal;
            ::sigemptyset(&handler.sa_mask);
            handler.sa_flags = SA_RESTART;
            ::sigaction(signal, &handler, nullptr);
        }
    });
}

} // namespace os
