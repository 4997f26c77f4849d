// Runs the pngquant program (found in PATH) with an argument vector, without a shell.
#pragma once

#include <string>
#include <vector>

namespace qvng {

struct PngquantRun {
    bool started = false;
    int exitCode = -1; // -1 when it did not start or ended by a signal
    int signal = 0;
    std::string output; // what it wrote to its standard output and error
};

// argv[0] is passed to the program as its name.
PngquantRun runPngquant(const std::vector<std::string>& argv);

} // namespace qvng
