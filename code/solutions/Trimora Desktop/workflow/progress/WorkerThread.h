// The worker of one step of a progress run: a procedure on a thread of its own, polled from the
// user-interface thread without waiting and joined once it has returned. Nothing the procedure
// throws leaves its thread. One procedure at a time; start, poll and join on one thread.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "platform/os/Win32Error.h"

class WorkerThread {
public:
    WorkerThread() = default;
    // Waits for a procedure still running.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs the procedure on a new thread (after waiting for the previous one), then ended on that
    // thread once poll() can see the end. ERROR_SUCCESS_, or why no thread could be made; nothing
    // runs then.
    os::Win32Error start(std::function<void()> procedure, std::function<void()> ended = {});
    // True when no procedure runs: the last one has returned (its thread is joined now) or none
    // was started. Never waits for a running one.
    bool poll();
    // Waits until the procedure has returned.
    void join();

private:
    std::thread thread_;
    std::atomic<bool> ended_{true};
};
