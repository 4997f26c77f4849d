// The user's mail program as a platform service: it opens a new message with files attached and
// leaves addressing and sending to the user; the program never sends mail itself. Used on the
// user-interface thread, one message at a time.
#pragma once

#include <string>
#include <vector>

// The message handed to the mail program: the attachments, in order; nothing else is set.
struct EmailMessage {
    std::vector<std::u16string> attachments;
};

class IEmailClient {
public:
    enum Result : int {
        Sent = 0,
        PathsNotRepresentable = 1, // no message was made; failedAttachments() names them
        Failed = 3,                // errorText() says why
    };

    virtual ~IEmailClient() = default;
    virtual int send(const EmailMessage& message) = 0;
    // After PathsNotRepresentable: the paths the mail program cannot be given.
    virtual std::vector<std::u16string> failedAttachments() const = 0;
    // After Failed: the reason, in the user's language, for the "Internal error message" of the report.
    virtual std::u16string errorText() const = 0;
};
