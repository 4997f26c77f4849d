// The main thread's event loop as the workflow's tests stand it in: calls posted from any thread
// wait here until the test runs them.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

struct MainQueue {
    void post(std::function<void()> call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    // Runs the calls posted so far (not those they post).
    void drain() {
        std::deque<std::function<void()>> now;
        {
            std::lock_guard lock(mutex);
            now.swap(calls);
        }
        for (auto& call : now)
            call();
    }
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
};
