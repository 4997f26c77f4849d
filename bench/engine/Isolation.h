// Runs one measurement in a child process, so that a crash, a hang or a memory blow-up becomes
// that file's outcome instead of ending the run.
#pragma once

#include <functional>

#include "BenchRun.h"

// Catches every exception of fn and turns it into an outcome text.
Outcome runGuarded(const std::function<Outcome()>& fn);
// fn runs in a forked child with its address space limited to memoryLimitMB; the child is killed
// after timeoutSeconds.
Outcome runIsolated(const std::function<Outcome()>& fn, int timeoutSeconds, long memoryLimitMB);
