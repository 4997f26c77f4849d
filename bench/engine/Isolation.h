// Runs one measurement in a child process, so that a crash, a hang or a memory blow-up becomes
// that file's outcome instead of ending the run.
#pragma once

#include <functional>

#include "BenchRun.h"

// Catches every exception of fn and turns it into an outcome text.
Outcome runGuarded(const std::function<Outcome()>& fn);
// fn runs in a forked child with its address space limited to memoryLimitMB (not in an
// AddressSanitizer build, which cannot run under such a limit); the child is killed
// after timeoutSeconds. The child works in a folder of its own (its TMPDIR) and writes its result
// there; only a finished result is placed at output (placeOutput). The folder goes with whatever a
// killed or crashed child left in it, and a signal that ends the measuring program ends the child
// and removes the folder (os::LiveTemporary).
Outcome runIsolated(const std::function<Outcome(const std::string& output)>& fn, const std::string& output,
                    int timeoutSeconds, long memoryLimitMB);
