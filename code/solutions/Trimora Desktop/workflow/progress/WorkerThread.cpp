#include "workflow/progress/WorkerThread.h"

#include "platform/os/Process.h"

WorkerThread::~WorkerThread() {
    join();
}

os::Win32Error WorkerThread::start(std::function<void()> procedure, std::function<void()> ended) {
    join();
    ended_.store(false);
    const os::Win32Error err =
        os::startThread(thread_, [this, procedure = std::move(procedure), ended = std::move(ended)] {
            try {
                procedure();
            } catch (...) {
                // The procedures report their own failures; whatever else is thrown ends only the
                // worker, whose caller then finds the step without a result.
            }
            ended_.store(true, std::memory_order_release);
            if (ended)
                ended();
        });
    if (err != os::ERROR_SUCCESS_)
        ended_.store(true);
    return err;
}

bool WorkerThread::poll() {
    if (!thread_.joinable())
        return true;
    if (!ended_.load(std::memory_order_acquire))
        return false;
    thread_.join();
    return true;
}

void WorkerThread::join() {
    if (thread_.joinable())
        thread_.join();
}
