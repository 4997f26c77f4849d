// Runs the pngquant program (found in PATH) with an argument vector, without a shell.
#pragma once

#include <string>
#include <vector>

namespace qvng {

// argv[0] is passed to the program as its name. Returns pngquant's exit status, or -1 when it
// could not be started or ended by a signal.
int runPngquant(const std::vector<std::string>& argv);

} // namespace qvng
