// The user's mail program on Linux: "xdg-email --attach FILE ..." started with an argument vector.
// xdg-email hands the message to the desktop's mail program and usually ends at once; when it is
// still running after a few seconds (a mail program that it started and waits for), the message
// window counts as shown and xdg-email is left to run on. The attachments must stay readable
// until the mail program has read them, which may be well after send() has returned.
#pragma once

#include "services/IEmailClient.h"

class XdgEmailClient : public IEmailClient {
public:
    int send(const EmailMessage& message) override;
    std::vector<std::u16string> failedAttachments() const override { return failed_; }
    std::u16string errorText() const override { return error_; }

    // How long send() waits for xdg-email before it counts the window as shown.
    static constexpr int kWaitMs = 3000;

private:
    int fail(std::u16string text);

    std::vector<std::u16string> failed_;
    std::u16string error_;
};
