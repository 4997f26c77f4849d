// Starting programs: posix_spawn with an argument vector, never through a shell.
#pragma once

#include <string>
#include <vector>

#include "platform/os/Win32Error.h"

namespace os {

struct ProcessResult {
    Win32Error startError = 0; // not 0 when the program could not be started
    bool exited = false;       // false when it died by a signal
    int exitCode = -1;
    int signal = 0;
};

// Runs the program (searched in PATH when it has no "/") with the arguments and waits for it.
// argv[0] is passed as given. Standard output and error go to /dev/null unless captureOutput
// is given, which then receives both.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& argv,
                         std::string* captureOutput = nullptr);

// Starts the program like runProcess but does not wait for it: a background thread reaps it when
// it ends. For handing a document or address to the desktop's opener (xdg-open). The result is
// only whether the program could be started.
Win32Error startProcess(const std::string& program, const std::vector<std::string>& argv);

} // namespace os
