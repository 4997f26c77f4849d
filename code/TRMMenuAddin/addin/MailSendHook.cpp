/*
 * Takes one mail from the client's send event through a processor made for that call alone, and
 * turns the exceptions of its attachment work into warnings, so a failed optimisation does not
 * hold the mail back. The policy, the switch and the last note's id outlive the call; the opened
 * note does not.
 */
#include "TRMMenuAddin/addin/MailSendHook.h"

#include <exception>

#include "TRMMenuAddin/addin/NotesAttachmentProcessor.h"
#include "TRMMenuAddin/addin/NotesStringTable.h"
#include "TRMMenuAddin/addin/TRMAddinExceptions.h"

MailSendHook::MailSendHook(INotesClient& client, ShouldOptimizeFileImpl::PDFTagCheck pdfIsTagged)
    : client_(client), pdfIsTagged_(std::move(pdfIsTagged)) {}

// Under the user-decides policy neither branch runs, so the menu's choice stands.
void MailSendHook::applyPolicy() {
    if (policy == AttachmentOptimizationAlwaysOn)
        enabled = 1;
    else if (policy == AttachmentOptimizationAlwaysOff)
        enabled = 0;
}

std::uint32_t MailSendHook::onMailSend(const MailSendEvent& event) {
    try {
        policy = readNotesSettings(loadAttachmentProfiles())->getAttachmentOptimization();
    } catch (...) {
        // The policy of the last send stays.
    }
    if (event.status != 0) {
        applyPolicy();
        return INotesClient::kHookDone;
    }
    if (event.proceed == 0)
        return INotesClient::kHookDone;
    NotesAttachmentProcessor processor(client_, pdfIsTagged_);
    if (!processor.open(event.note)) {
        client_.showWarning(loadNotesString(IDS_SOME_NOT_OPTIMIZED), loadNotesString(IDS_MESSAGE_CAPTION));
        client_.showWarning(processor.errorText(), u"Debug");
    } else {
        const std::u16string id = processor.universalId();
        // The client may hand the same note over again: it is processed once.
        if (id != lastNoteId_) {
            // Stored before the work, so a note whose processing fails is not tried again when it
            // is handed over next. Only the latest id is kept.
            lastNoteId_ = id;
            if (enabled != 0) {
                try {
                    processor.processAttachments();
                } catch (const std::exception& e) {
                    client_.showWarning(loadNotesString(messageIdOf(e)), loadNotesString(IDS_MESSAGE_CAPTION));
                } catch (...) {
                    client_.showWarning(loadNotesString(IDS_SOME_BROKEN), loadNotesString(IDS_MESSAGE_CAPTION));
                }
            }
        }
        // Reported even after a warning, since a replacement that failed while deleting has
        // already added attachments to the note.
        if (processor.isModified() && event.noteChanged)
            *event.noteChanged = true;
    }
    applyPolicy();
    processor.close();
    return INotesClient::kHookDone;
}
