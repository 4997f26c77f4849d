#include "engine/fileopt/png/Pngquant.h"

#include "platform/os/Process.h"

namespace qvng {

PngquantRun runPngquant(const std::vector<std::string>& argv) {
    PngquantRun run;
    const os::ProcessResult result = os::runProcess("pngquant", argv, &run.output);
    run.started = result.startError == 0;
    run.signal = result.signal;
    if (run.started && result.exited)
        run.exitCode = result.exitCode;
    return run;
}

} // namespace qvng
