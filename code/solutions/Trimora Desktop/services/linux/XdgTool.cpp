#include "services/linux/XdgTool.h"

#include "engine/errors/ErrorDetail.h"
#include "platform/os/Process.h"
#include "utils/TextConversion.h"

std::u16string runXdgTool(const std::string& name, const std::vector<std::string>& argv, int waitMs,
                          const std::function<std::u16string(int status)>& exitText) {
    const std::u16string tool = qvutils::fromUTF8(name);
    const std::string program = os::findProgram(name);
    if (program.empty())
        return tool + u" was not found; it comes with the package xdg-utils";
    os::ChildProcess child;
    if (const os::Win32Error err = child.start(program, argv, false))
        return tool + u" could not be started: " + HRESULTErrorDetail(os::hresultFromWin32(err)).getDescription();
    os::ProcessResult result;
    if (!child.wait(waitMs, result)) {
        child.detach();
        return {};
    }
    if (result.startError != os::ERROR_SUCCESS_)
        return tool + u" could not be waited for: " + HRESULTErrorDetail(os::hresultFromWin32(result.startError)).getDescription();
    if (!result.exited)
        return tool + u" ended by signal " + qvutils::decimalText(result.signal);
    return result.exitCode == 0 ? std::u16string() : exitText(result.exitCode);
}
