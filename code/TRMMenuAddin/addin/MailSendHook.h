// The mail-send hook's state between sends and its work for one send: the Notes settings' policy
// re-read, the note opened, its attachments processed once per note, the result's message shown.
// The client always gets kHookDone back; the mail leaves with its own or the smaller attachments.
#pragma once

#include <cstdint>
#include <string>

#include "TRMMenuAddin/addin/NotesSettings.h"
#include "TRMMenuAddin/host/NotesHost.h"
#include "TRMMenuAddin/skip/ShouldOptimizeFileImpl.h"

class MailSendHook {
public:
    MailSendHook(INotesClient& client, ShouldOptimizeFileImpl::PDFTagCheck pdfIsTagged);

    std::uint32_t onMailSend(const MailSendEvent& event);

    std::uint32_t registration = 0;     // the extension manager's handle
    std::int32_t enabled = 1;           // the application's switch, copied in and out per send
    std::int32_t policy = AttachmentOptimizationUserDecides;

private:
    void applyPolicy();

    INotesClient& client_;
    ShouldOptimizeFileImpl::PDFTagCheck pdfIsTagged_;
    std::u16string lastNoteId_;
};
