// Handing files of a run to the user's mail program (the installed IEmailClient): which file of
// each entry is attached, the hand-off itself, and the message for a hand-off that failed.
// User-interface thread.
#pragma once

#include <string>
#include <vector>

#include "services/IEmailClient.h"
#include "workflow/email/IEmailFeedback.h"
#include "workflow/filelist/FileList.h"

// The attachment of every entry in list order: its optimised file, else its original.
// originalsAttached is set when a file does not exist: an optimised file that is gone (its
// original goes instead) or an entry without any file. An entry that was not reduced, failed or
// was cancelled attaches its original without that warning.
void collectAttachments(const FileList& entries, std::vector<std::u16string>& attachments,
                        bool& originalsAttached);

// Opens a new message with the attachments (nothing when there are none). With feedback, warning
// 182 comes first when originalsAttached is set, and a failure is shown as its message; without,
// the hand-off is silent (Explorer actions). True when the mail program took the message.
bool sendEmail(const std::vector<std::u16string>& attachments, IEmailFeedback* feedback,
               bool originalsAttached);

// The user's message for a hand-off that ended with the result (not IEmailClient::Sent): 192
// with the paths that cannot be passed on, else 193 with the client's reason.
std::u16string emailFailureMessage(int result, const IEmailClient& client);
