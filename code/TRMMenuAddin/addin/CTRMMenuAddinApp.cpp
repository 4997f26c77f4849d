/*
 * Ties the menu state and the mail-send hook to the add-in's lifetime, creating them together and
 * dropping them together. The on/off switch lives here: the menu state changes it through a
 * pointer, while the hook works on a copy handed in and taken back around each send. Until
 * InitInstance has succeeded, menu and mail calls get the idle answer.
 */
#include "TRMMenuAddin/addin/CTRMMenuAddinApp.h"

#include "TRMMenuAddin/addin/NotesSettings.h"
#include "engine/xml/XMLPlatform.h"

CTRMMenuAddinApp::CTRMMenuAddinApp(INotesClient& client, IAttachmentSettingsPage& page,
                                   ShouldOptimizeFileImpl::PDFTagCheck pdfIsTagged)
    : client_(client), page_(page), pdfIsTagged_(std::move(pdfIsTagged)) {}

CTRMMenuAddinApp::CTRMMenuAddinApp(INotesClient& client) : client_(client), page_(settingsPage_) {}

CTRMMenuAddinApp::~CTRMMenuAddinApp() {
    if (hook_ || xmlAcquired_)
        ExitInstance();
}

bool CTRMMenuAddinApp::InitInstance() {
    try {
        auto profiles = loadAttachmentProfiles();
        const auto settings = readNotesSettings(profiles);
        switch (settings->getAttachmentOptimization()) {
        // Only this policy looks at the saved status: a saved false starts the switch at 0, while
        // the default branch starts it at 1 whatever was saved.
        case AttachmentOptimizationUserDecides: enabled_ = settings->getOptimizationStatus() ? 1 : 0; break;
        case AttachmentOptimizationAlwaysOff: enabled_ = 0; break;
        default: enabled_ = 1; break;
        }
        menu_ = std::make_unique<NotesMenuState>(client_, page_, &enabled_, std::move(profiles));
        hook_ = std::make_unique<MailSendHook>(client_, pdfIsTagged_);
    } catch (...) {
        menu_.reset();
        hook_.reset();
        return false;
    }
    std::uint32_t handle = 0;
    // The callback captures this object, so it has to be deregistered before the object goes.
    const NotesStatus status = client_.registerHook(
        INotesClient::kMailSendEvent, INotesClient::kNotifyBefore, 0,
        [this](const MailSendEvent& event) { return mailSendHookProc(event); }, handle);
    if (status != 0) {
        menu_.reset();
        hook_.reset();
        return false;
    }
    hook_->registration = handle;
    // The engine's tag readers parse XML: the platform stays up while the library is loaded.
    acquireXMLPlatform();
    xmlAcquired_ = true;
    return true;
}

// A second call does nothing, because the hook pointer and the XML flag are cleared here; the
// destructor tests the same two.
int CTRMMenuAddinApp::ExitInstance() {
    if (hook_)
        client_.deregisterHook(hook_->registration);
    menu_.reset();
    hook_.reset();
    if (xmlAcquired_)
        releaseXMLPlatform();
    xmlAcquired_ = false;
    return 0;
}

std::uint32_t CTRMMenuAddinApp::ActionsMenuProc(std::uint16_t message, void* record) {
    if (!menu_ || !record)
        return MenuDone;
    switch (message) {
    case MenuSetUpItem: return menu_->setUpItem(*static_cast<ActionsMenuItemRecord*>(record));
    case MenuAboutToShow: menu_->aboutToShow(static_cast<ActionsMenuShowRecord*>(record)->menu); return MenuDone;
    case MenuCommand: menu_->onCommand(static_cast<ActionsMenuCommandRecord*>(record)->userCode); return MenuDone;
    default: return MenuDone;
    }
}

std::uint32_t CTRMMenuAddinApp::mailSendHookProc(const MailSendEvent& event) {
    if (!hook_)
        return INotesClient::kHookDone;
    hook_->enabled = enabled_;
    const std::uint32_t status = hook_->onMailSend(event);
    // Taken back because onMailSend may have forced the switch to the policy, and the menu's check
    // marks read this value.
    enabled_ = hook_->enabled;
    return status;
}
