#include "services/linux/XdgEmailClient.h"

#include "engine/errors/ErrorDetail.h"
#include "platform/os/Process.h"
#include "utils/TextConversion.h"

namespace {

constexpr const char* kProgram = "xdg-email";

// xdg-email's exit statuses, as its manual gives them.
std::u16string exitText(int status) {
    switch (status) {
    case 1:
        return u"xdg-email refused its command line (exit status 1)";
    case 2:
        return u"one of the files to attach does not exist (xdg-email exit status 2)";
    case 3:
        return u"no program was found to write the message (xdg-email exit status 3)";
    case 4:
        return u"the mail program could not open a new message (xdg-email exit status 4)";
    case 5:
        return u"one of the files to attach cannot be read (xdg-email exit status 5)";
    default:
        return u"xdg-email ended with exit status " + qvutils::decimalText(status);
    }
}

} // namespace

int XdgEmailClient::fail(std::u16string text) {
    error_ = std::move(text);
    return Failed;
}

int XdgEmailClient::send(const EmailMessage& message) {
    failed_.clear();
    error_.clear();
    std::vector<std::string> argv{kProgram, "--utf8"};
    for (const auto& path : message.attachments) {
        const std::string native = qvutils::toUTF8(path);
        if (native.empty())
            failed_.push_back(path);
        argv.insert(argv.end(), {"--attach", native});
    }
    if (!failed_.empty())
        return PathsNotRepresentable;

    const std::string program = os::findProgram(kProgram);
    if (program.empty())
        return fail(u"xdg-email was not found; it comes with the package xdg-utils");
    os::ChildProcess child;
    if (const os::Win32Error err = child.start(program, argv, false))
        return fail(u"xdg-email could not be started: " +
                    HRESULTErrorDetail(os::hresultFromWin32(err)).getDescription());
    os::ProcessResult result;
    if (!child.wait(kWaitMs, result)) {
        child.detach();
        return Sent;
    }
    if (result.startError != os::ERROR_SUCCESS_)
        return fail(u"xdg-email could not be waited for: " +
                    HRESULTErrorDetail(os::hresultFromWin32(result.startError)).getDescription());
    if (!result.exited)
        return fail(u"xdg-email ended by signal " + qvutils::decimalText(result.signal));
    return result.exitCode == 0 ? Sent : fail(exitText(result.exitCode));
}
