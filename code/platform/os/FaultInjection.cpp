/*
 * Keeps atomic counters for each fault point, which injectFault and clearFaults set and takeFault
 * counts down without a lock.
 */
#include "platform/os/FaultInjection.h"

#include <atomic>

namespace os {

namespace {

struct Fault {
    std::atomic<int> err{0};
    std::atomic<int> times{0};
    std::atomic<int> after{0};
};

Fault faults[static_cast<int>(FaultPoint::Count)];

} // namespace

void injectFault(FaultPoint point, int err, int times, int after) {
    Fault& f = faults[static_cast<int>(point)];
    f.err = err;
    f.after = err ? after : 0;
    f.times = err ? times : 0;
}

void clearFaults() {
    for (Fault& f : faults) {
        f.err = 0;
        f.times = 0;
        f.after = 0;
    }
}

int takeFault(FaultPoint point) {
    Fault& f = faults[static_cast<int>(point)];
    if (f.times.load(std::memory_order_relaxed) <= 0)
        return 0;
    // With after = 2, two calls pass while the count falls to 0. fetch_sub returns the old value,
    // so threads racing for the last pass cannot both get it.
    if (f.after.load(std::memory_order_relaxed) > 0 && f.after.fetch_sub(1) > 0)
        return 0;
    if (f.times.fetch_sub(1) <= 0)
        return 0;
    return f.err.load();
}

} // namespace os
