// The Notes add-in's application object: loaded by the client (set-up), it registers the
// mail-send hook and answers the Actions-menu protocol; unloaded, it deregisters the hook. It owns
// the one switch that decides whether sends are optimised. Everything runs on the client's
// user-interface thread.
#pragma once

#include <cstdint>
#include <memory>

#include "Outlook Addin/settingspage/PageOutLookAttachment.h"
#include "TRMMenuAddin/addin/MailSendHook.h"
#include "TRMMenuAddin/addin/NotesMenuState.h"
#include "TRMMenuAddin/host/NotesHost.h"

class CTRMMenuAddinApp {
public:
    // pdfIsTagged answers whether a PDF attachment carries the optimisation tag (null: the PDF
    // tag library).
    CTRMMenuAddinApp(INotesClient& client, IAttachmentSettingsPage& page,
                     ShouldOptimizeFileImpl::PDFTagCheck pdfIsTagged = nullptr);
    // With the attachment settings page of the mail add-ins (zip part hidden).
    explicit CTRMMenuAddinApp(INotesClient& client);
    ~CTRMMenuAddinApp();
    CTRMMenuAddinApp(const CTRMMenuAddinApp&) = delete;
    CTRMMenuAddinApp& operator=(const CTRMMenuAddinApp&) = delete;

    // The library's load: settings read, the switch set from the policy, the hook registered.
    // False (and nothing left registered) when the hook cannot be registered or the settings
    // cannot be read.
    bool InitInstance();
    // The library's unload.
    int ExitInstance();

    // The client's Actions-menu protocol: message 0 sets up an item (record ActionsMenuItemRecord),
    // 1 precedes the menu's showing (ActionsMenuShowRecord), 2 reports a command
    // (ActionsMenuCommandRecord); other messages and a null record answer 0.
    std::uint32_t ActionsMenuProc(std::uint16_t message, void* record);

    // The extension manager's call for a mail being sent.
    std::uint32_t mailSendHookProc(const MailSendEvent& event);

    bool enabled() const { return enabled_ != 0; }

private:
    INotesClient& client_;
    AttachmentSettingsPage settingsPage_;
    IAttachmentSettingsPage& page_;
    ShouldOptimizeFileImpl::PDFTagCheck pdfIsTagged_;
    std::unique_ptr<NotesMenuState> menu_;
    std::unique_ptr<MailSendHook> hook_;
    std::int32_t enabled_ = 1;
    bool xmlAcquired_ = false;
};
