#include "workflow/optimizer/LibreOfficeWordResaver.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/LiveTemporary.h"
#include "platform/os/Process.h"
#include "utils/PathUtils.h"

namespace {

// Runs the conversion until it ends, the time is up or the user cancels; LibreOffice leads a
// session of its own, so ending it ends every process it started.
IWordResaver::Result convert(const std::string& soffice, const std::vector<std::string>& argv,
                             qvng::IProgress& progress) {
    os::ChildProcess child;
    if (child.start(soffice, argv, true, true) != os::ERROR_SUCCESS_)
        return IWordResaver::Result::Failed;
    child.killOnEndSignals();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(LibreOfficeWordResaver::kTimeLimitSeconds);
    os::ProcessResult run;
    while (!child.wait(LibreOfficeWordResaver::kCancelPollMs, run)) {
        if (progress.advance(0, false)) {
            child.kill();
            return IWordResaver::Result::Cancelled;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            child.kill();
            return IWordResaver::Result::Failed;
        }
    }
    return run.startError == 0 && run.exited && run.exitCode == 0 ? IWordResaver::Result::Done
                                                                    : IWordResaver::Result::Failed;
}

} // namespace

IWordResaver::Result LibreOfficeWordResaver::resaveWithWord(const std::u16string& input, const std::u16string& output,
                                                            qvng::IProgress& progress) {
    // An argument that begins with "-" would be an option to LibreOffice.
    if (input.empty() || input.front() != u'/')
        return Result::Failed;
    const std::string soffice = os::findProgram("soffice");
    if (soffice.empty())
        return Result::Failed;
    const std::lock_guard turn(turn_);
    if (work_.empty() && work_.create() != os::ERROR_SUCCESS_)
        return Result::Failed;
    // Each conversion writes into an empty folder: nothing an earlier one left is taken for its result.
    const std::u16string out = qvutils::join(work_.path(), u"out");
    if (os::exists(out) && os::removeOwnFolderTree(out, os::LiveTemporary::kFolderDepth) != os::ERROR_SUCCESS_)
        return Result::Failed;
    const std::string native = os::nativePath(work_.path());
    const std::vector<std::string> argv{
        "soffice", "--headless", "--norestore", "--nolockcheck", "-env:UserInstallation=file://" + native + "/profile",
        "--convert-to", "doc:MS Word 97", "--outdir", os::nativePath(out), os::nativePath(input)};
    const Result result = convert(soffice, argv, progress);
    if (result != Result::Done) {
        // Killed or crashed half-way, LibreOffice may leave its profile locked or half written.
        work_.remove();
        return result;
    }
    const std::u16string converted = qvutils::join(out, qvutils::stem(input) + u".doc");
    return os::exists(converted) && os::moveFileReplace(converted, output) == os::ERROR_SUCCESS_ ? Result::Done
                                                                                                 : Result::Failed;
}
