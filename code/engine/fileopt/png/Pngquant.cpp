#include "engine/fileopt/png/Pngquant.h"

#include "platform/os/Process.h"

namespace qvng {

int runPngquant(const std::vector<std::string>& argv) {
    const os::ProcessResult result = os::runProcess("pngquant", argv);
    if (result.startError != 0 || !result.exited)
        return -1;
    return result.exitCode;
}

} // namespace qvng
