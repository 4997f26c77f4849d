/*
 * Builds one xdg-email command line from the attachments and runs it. Each send clears the
 * previous results; a path without a native form stops it before the program starts, and a reason
 * from the tool is kept as the error text.
 */
#include "services/linux/XdgEmailClient.h"

#include "services/linux/XdgTool.h"
#include "strings/DesktopStringIds.h"
#include "platform/os/Files.h"

namespace {

constexpr const char* kProgram = "xdg-email";

// xdg-email's exit statuses 1 to 5, as its manual gives them.
constexpr int kStatusTexts[] = {IDS_XDG_EMAIL_STATUS_1, IDS_XDG_EMAIL_STATUS_2, IDS_XDG_EMAIL_STATUS_3,
                                IDS_XDG_EMAIL_STATUS_4, IDS_XDG_EMAIL_STATUS_5};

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
        const std::string native = os::nativePath(path);
        // The loop goes on after a failure to collect every such path; the argument vector is then
        // dropped unused.
        if (native.empty())
            failed_.push_back(path);
        argv.insert(argv.end(), {"--attach", native});
    }
    if (!failed_.empty())
        return PathsNotRepresentable;

    if (std::u16string reason = runXdgTool(kProgram, argv, kWaitMs, kStatusTexts); !reason.empty())
        return fail(std::move(reason));
    return Sent;
}
