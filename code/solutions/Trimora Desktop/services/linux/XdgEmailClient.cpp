#include "services/linux/XdgEmailClient.h"

#include "services/linux/XdgTool.h"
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

    if (std::u16string reason = runXdgTool(kProgram, argv, kWaitMs, exitText); !reason.empty())
        return fail(std::move(reason));
    return Sent;
}
