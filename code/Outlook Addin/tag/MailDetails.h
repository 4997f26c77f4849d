// The six texts of a mail's details view: who sent it to whom, when, and who optimised it when.
#pragma once

#include <string>

#include "Outlook Addin/host/OutlookHost.h"

struct MailDetails {
    std::u16string sender;
    std::u16string recipients;      // the first recipient's name, "..." after it when there are more
    std::u16string subject;
    std::u16string date;            // the received time in the user's locale; empty when never received
    std::u16string optimizedBy;
    std::u16string lastOptimized;
};

MailDetails buildMailDetails(outlook::IMailItem& mail);

// "Optimized by" of a decoded tag: the producer's name, with " (vMAJOR.MINOR.BUILD)" for the
// producers that carry a version.
std::u16string optimizedByText(int producer, int major, int minor, int build);
// A tag's time (FILETIME, UTC) in local time in the user's locale; "Invalid DateTime" when it
// cannot be shown.
std::u16string tagTimeText(std::uint64_t fileTimeUtc);
