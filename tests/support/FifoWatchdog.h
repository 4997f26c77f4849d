// A test of code that must never wait on a FIFO: once the time is up the watchdog opens the
// FIFO's other end again and again, so whatever waits on it goes on, and the test fails instead
// of hanging.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace trmtest {

class FifoWatchdog {
public:
    FifoWatchdog(std::filesystem::path fifo, std::chrono::seconds after)
        : thread_([this, fifo = std::move(fifo), after] {
              std::unique_lock lock(mutex_);
              if (stop_.wait_for(lock, after, [this] { return stopped_; }))
                  return;
              fired_ = true;
              do {
                  // A reader waiting for a writer gets one, and then the end of the data.
                  if (const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK); fd >= 0)
                      ::close(fd);
              } while (!stop_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopped_; }));
          }) {}
    ~FifoWatchdog() { fired(); }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // Stops the watchdog; true when it had to let a waiting open go on.
    bool fired() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stop_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopped_ = false;
    bool fired_ = false;
    std::thread thread_;
};

} // namespace trmtest
