/*
 * Finds a tool, starts it, waits a limited time and turns the outcome into a text, empty for
 * success. The checks go from not found, not started and not waited for to ended by a signal, so
 * that the exit code is read only for a program that exited.
 */
#include "services/linux/XdgTool.h"

#include "engine/errors/ErrorDetail.h"
#include "platform/os/Process.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "utils/TextConversion.h"

namespace {

std::u16string systemErrorText(os::Win32Error err) {
    return HRESULTErrorDetail(os::hresultFromWin32(err)).getDescription();
}

} // namespace

// name is looked up and shown in messages; argv is passed on whole, so its first element is the
// program's own name.
std::u16string runXdgTool(const std::string& name, const std::vector<std::string>& argv, int waitMs,
                          std::span<const int> statusTexts) {
    const std::u16string tool = qvutils::fromUTF8(name);
    const std::string program = os::findProgram(name);
    if (program.empty())
        return formatMessage(loadString(IDS_XDG_TOOL_MISSING), {tool});
    os::ChildProcess child;
    if (const os::Win32Error err = child.start(program, argv, false))
        return formatMessage(loadString(IDS_XDG_TOOL_NOT_STARTED), {tool, systemErrorText(err)});
    os::ProcessResult result;
    if (!child.wait(waitMs, result)) {
        child.detach();
        return {};
    }
    if (result.startError != os::ERROR_SUCCESS_)
        return formatMessage(loadString(IDS_XDG_TOOL_NOT_WAITED_FOR), {tool, systemErrorText(result.startError)});
    if (!result.exited)
        return formatMessage(loadString(IDS_XDG_TOOL_SIGNAL), {tool, qvutils::decimalText(result.signal)});
    if (result.exitCode == 0)
        return {};
    // Status 1 is at index 0: with four texts, 4 gives the last one and 5 goes on to the text with
    // the number.
    if (result.exitCode > 0 && static_cast<std::size_t>(result.exitCode) <= statusTexts.size())
        return loadString(statusTexts[static_cast<std::size_t>(result.exitCode) - 1]);
    return formatMessage(loadString(IDS_XDG_TOOL_EXIT_STATUS), {tool, qvutils::decimalText(result.exitCode)});
}
