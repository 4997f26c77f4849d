/*
 * Converts a UTF-16 program path and its arguments to native bytes, runs them through child_ and
 * turns the exit status back into the desktop program's code. Both ways to start go through
 * startChild and both waits through exitCodeOf. A wait yields a code only after start succeeded on
 * the same object; startDetached uses a local one, so nobody can wait for its child.
 */
#include "launcher/DesktopProcess.h"

#include <algorithm>

#include "platform/os/Text.h"

namespace {

// What reaches a parent of the exit codes above 255: the low 8 bits.
constexpr int kStatusOfCancelled = DesktopProcess::kExitCancelled & 0xFF;
constexpr int kStatusOfSendZipped = DesktopProcess::kExitSendZipped & 0xFF;

} // namespace

bool DesktopProcess::startChild(const std::u16string& program, const std::vector<std::u16string>& arguments,
                                bool newSession) {
    const auto native = os::utf16EscapedToBytes(program);
    if (!native || native->empty())
        return false;
    std::vector<std::string> argv{*native};
    for (const auto& argument : arguments) {
        const auto converted = os::utf16EscapedToBytes(argument);
        // One argument that cannot be converted refuses the launch before any process exists.
        if (!converted)
            return false;
        argv.push_back(*converted);
    }
    return child_.start(*native, argv, newSession) == os::ERROR_SUCCESS_;
}

bool DesktopProcess::start(const std::u16string& program, const std::vector<std::u16string>& arguments) {
    return startChild(program, arguments, false);
}

bool DesktopProcess::startDetached(const std::u16string& program,
                                   const std::vector<std::u16string>& arguments) {
    DesktopProcess process;
    return process.startChild(program, arguments, true); // detached when process goes
}

std::optional<int> DesktopProcess::wait() {
    os::ProcessResult result;
    child_.wait(-1, result);
    return exitCodeOf(result);
}

std::optional<int> DesktopProcess::wait(std::chrono::milliseconds slice,
                                        const std::function<void()>& between) {
    // Below 1 ms becomes 1, since -1 is how the other wait asks for no limit, and between would
    // then never run.
    const int sliceMs = static_cast<int>(std::max<std::chrono::milliseconds::rep>(slice.count(), 1));
    os::ProcessResult result;
    while (!child_.wait(sliceMs, result))
        between();
    return exitCodeOf(result);
}

std::optional<int> DesktopProcess::exitCodeOf(const os::ProcessResult& result) {
    if (result.startError != os::ERROR_SUCCESS_ || !result.exited)
        return std::nullopt;
    // 1002 & 0xFF is 234, and 234 - 233 + 1001 gives 1002 again.
    if (result.exitCode >= kStatusOfCancelled && result.exitCode <= kStatusOfSendZipped)
        return result.exitCode - kStatusOfCancelled + kExitCancelled;
    return result.exitCode;
}
