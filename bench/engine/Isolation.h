// Runs one measurement in a child process, so that a crash, a hang or a memory blow-up becomes
// that file's outcome instead of ending the run.
//
// The child is a program started afresh (posix_spawn), never a fork of the measuring program: a
// fork would carry over the state of the program's other threads (the temporary-file clean-up
// thread, the libraries' own), whose locks it may hold at that moment and never release there.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "BenchRun.h"

// Catches every exception of fn and turns it into an outcome text.
Outcome runGuarded(const std::function<Outcome()>& fn);

// Starts program with the arguments made for the child's folder (argv[0] included) and waits for it
// at most timeoutSeconds, then kills it. The child works in that folder: it writes its result
// there as "result" and its outcome as "outcome" (runIsolatedChild does both). Only a finished
// result is placed at output (placeOutput). The folder goes with whatever a killed or crashed
// child left in it, and a signal that ends the measuring program ends the child and removes the
// folder (os::LiveTemporary).
Outcome runIsolated(const std::string& program,
                    const std::function<std::vector<std::string>(const std::string& folder)>& arguments,
                    const std::string& output, int timeoutSeconds);

// The child's side: limits its address space to memoryLimitMB (not in an AddressSanitizer build,
// whose shadow memory cannot live within such a limit), makes the folder its temporary folder,
// runs fn on the result path and writes the outcome. Answers the child's exit status.
int runIsolatedChild(const std::string& folder, long memoryLimitMB,
                     const std::function<Outcome(const std::string& output)>& fn);
