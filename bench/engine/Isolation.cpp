/*
 * Runs a measurement in a child process and carries its outcome back through two files in a
 * temporary folder. The parent's runIsolated makes the folder, lets runChild start and await the
 * program, places the result and removes the folder; the child's runIsolatedChild does the work
 * there and writes the outcome last. Both sides must agree on the two file names and on the
 * outcome format that readOutcome parses. runGuarded serves both, turning exceptions into
 * outcomes.
 */
#include "Isolation.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <sys/resource.h>

#include "engine/errors/Exception.h"
#include "platform/os/Files.h"
#include "platform/os/LiveTemporary.h"
#include "platform/os/Process.h"
#include "utils/Sanitizers.h"

// bad_alloc derives from std::exception, so its handler has to come first or running out of memory
// would read as a plain failure.
Outcome runGuarded(const std::function<Outcome()>& fn) {
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        return {-1, "memory limit exceeded"};
    } catch (const std::exception& e) {
        return {-1, std::string("failed: ") + e.what()};
    } catch (...) {
        return {-1, "failed: unknown exception"};
    }
}

namespace {

constexpr char kResult[] = "/result";
constexpr char kOutcome[] = "/outcome";
// An outcome is a number and one message.
constexpr std::int64_t kMaxOutcomeBytes = 1 << 20;

// What the child wrote: the bytes of its result, a line feed, then the outcome text.
Outcome readOutcome(const std::string& folder) {
    std::string text;
    if (os::readWholeFile(os::fromNativePath(folder + kOutcome), text, kMaxOutcomeBytes) != os::ERROR_SUCCESS_)
        return {-1, "crash: no result from the child"};
    const std::size_t newline = text.find('\n');
    char* end = nullptr;
    const long long bytes = std::strtoll(text.c_str(), &end, 10);
    // The number must end exactly at the first line feed. For "5120\noptimised" the feed is at
    // index 4 and strtoll stops there too; a cut-off or foreign text fails the test. Later line
    // feeds stay in the message.
    if (newline == std::string::npos || end != text.c_str() + newline)
        return {-1, "crash: no result from the child"};
    return {bytes, text.substr(newline + 1)};
}

// Starts the child and waits for its end, killing it at the time-out.
Outcome runChild(const std::string& program, const std::vector<std::string>& argv, const std::string& folder,
                 int timeoutSeconds) {
    os::ChildProcess child;
    if (const os::Win32Error e = child.start(program, argv, false))
        return {-1, "failed: the child cannot be started (error " + std::to_string(e) + ")"};
    child.killOnEndSignals();
    os::ProcessResult ended;
    // The wait is in milliseconds; the largest time-out the command line takes, 86400 s, gives
    // 86400000, which fits an int.
    if (!child.wait(timeoutSeconds * 1000, ended)) {
        child.kill();
        return {-1, "time-out after " + std::to_string(timeoutSeconds) + " s"};
    }
    if (!ended.exited)
        return {-1, "crash: signal " + std::to_string(ended.signal) + " (" + ::strsignal(ended.signal) + ")"};
    // A file that merely fails to optimise still ends with status 0, its reason being in the
    // outcome file.
    if (ended.exitCode != 0)
        return {-1, "crash: exit status " + std::to_string(ended.exitCode)};
    return readOutcome(folder);
}

} // namespace

Outcome runIsolated(const std::string& program,
                    const std::function<std::vector<std::string>(const std::string& folder)>& arguments,
                    const std::string& output, int timeoutSeconds) {
    std::string folder = os::nativePath(os::tempDirectory()) + "trimora-bench-XXXXXX";
    // mkdtemp replaces the six X characters in place, so folder holds the real name only after
    // this call.
    if (!::mkdtemp(folder.data()))
        return {-1, std::string("failed: temporary folder: ") + std::strerror(errno)};
    os::LiveTemporary liveFolder(os::fromNativePath(folder), os::LiveTemporary::Kind::Folder);
    Outcome outcome = runChild(program, arguments(folder), folder, timeoutSeconds);
    // A negative count means that the child has no result to place. The child's own count is
    // replaced by the size of the placed copy, and a failure to place becomes the outcome.
    if (outcome.outputBytes >= 0)
        outcome = runGuarded([&] {
            const Outcome placed{placeOutput(os::fromNativePath(folder + kResult), output), outcome.text};
            return placed;
        });
    liveFolder.release();
    // Runs after placement, because the result file lies in this folder.
    os::removeOwnFolderTree(os::fromNativePath(folder), os::LiveTemporary::kFolderDepth);
    return outcome;
}

int runIsolatedChild(const std::string& folder, long memoryLimitMB,
                     const std::function<Outcome(const std::string& output)>& fn) {
#ifdef TRM_ADDRESS_SANITIZER
    (void)memoryLimitMB;
#else
    // Megabytes to bytes: 2048 << 20 is 2147483648. The widening to rlim_t comes before the shift,
    // so that it is done in that type.
    const rlim_t bytes = rlim_t(memoryLimitMB) << 20;
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &limit);
#endif
    ::setenv("TMPDIR", folder.c_str(), 1);
    // TMPDIR is set before fn runs, so that temporary files made from it land in the folder the
    // parent removes.
    const Outcome o = runGuarded([&] { return fn(folder + kResult); });
    const std::string text = std::to_string(o.outputBytes) + "\n" + o.text;
    return os::writeFileAtomically(os::fromNativePath(folder + kOutcome), text) == os::ERROR_SUCCESS_ ? 0 : 1;
}
