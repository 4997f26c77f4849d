/*
 * Picks the files an e-mail about a run carries and hands them to the mail client.
 * collectAttachments turns the entries into paths and a flag, sendEmail takes both, and
 * emailFailureMessage puts a refused hand-off into words from the result and what the client
 * recorded.
 */
#include "workflow/email/EmailHandOff.h"

#include "platform/os/Files.h"
#include "services/DesktopServices.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"

// Paths are appended and the flag is only ever raised, so the caller starts with an empty list and
// false.
void collectAttachments(const FileList& entries, std::vector<std::u16string>& attachments,
                        bool& originalsAttached) {
    for (const auto& entry : entries) {
        if (entry->optimizedSize != 0) {
            // A result may be gone since the run; the entry then raises the flag and falls through
            // to its original below.
            if (os::exists(entry->outputPath)) {
                attachments.push_back(entry->outputPath);
                continue;
            }
            originalsAttached = true;
        }
        if (entry->originalSize != 0)
            attachments.push_back(entry->sourcePath);
        else
            originalsAttached = true;
    }
}

bool sendEmail(const std::vector<std::u16string>& attachments, IEmailFeedback* feedback,
               bool originalsAttached) {
    // Stands before the warning, so an empty list shows nothing even when originalsAttached is
    // set.
    if (attachments.empty())
        return false;
    if (originalsAttached && feedback)
        feedback->showWarning(IDS_ORIGINALS_ATTACHED);
    IEmailClient* client = desktopServices().email.get();
    if (!client)
        return false;
    const int result = client->send({attachments});
    if (result == IEmailClient::Sent)
        return true;
    if (feedback)
        feedback->showError(emailFailureMessage(result, *client));
    return false;
}

std::u16string emailFailureMessage(int result, const IEmailClient& client) {
    if (result == IEmailClient::PathsNotRepresentable) {
        std::u16string paths;
        for (const auto& path : client.failedAttachments())
            paths += (paths.empty() ? u"" : u"\n") + path;
        return formatMessage(loadString(IDS_EMAIL_PATHS_NOT_REPRESENTABLE), {paths});
    }
    return formatMessage(loadString(IDS_EMAIL_FAILED), {client.errorText()});
}
