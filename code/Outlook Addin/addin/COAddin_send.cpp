// The send hook: a mail whose window's switch is on has its attachments optimised before it goes.
#include "Outlook Addin/addin/COAddin.h"

#include "Outlook Addin/addin/AttachmentPipeline.h"
#include "Outlook Addin/addin/OutlookSettings.h"
#include "Outlook Addin/tag/EmailTagProperty.h"

namespace {

HostWindow windowOfMail(outlook::IMailItem& mail) {
    std::shared_ptr<outlook::IInspector> inspector;
    if (os::failed(mail.getInspector(inspector)) || !inspector)
        return 0;
    return inspector->window();
}

} // namespace

void COAddin::detachWrapperOfMail(const std::shared_ptr<outlook::IMailItem>& mail) {
    if (Mail_Item* wrapper = wrapperOf(windowOfMail(*mail)))
        wrapper->detach();
}

void COAddin::onItemSend(const std::shared_ptr<outlook::IMailItem>& mail, bool& cancel) {
    cancel = false;
    if (!mail)
        return;
    if (running_) {
        // Another mail is waiting for the desktop program: this one waits for the user's next send.
        cancel = true;
        return;
    }
    const Mail_Item* wrapper = wrapperOf(windowOfMail(*mail));
    const bool switchOn = wrapper && wrapper->getSwitch();
    // Outlook closes the window of a mail that goes: its wrapper lets go, unless the send is
    // cancelled and the window stays.
    qvutils::ScopeGuard sendGuard([this, mail] { detachWrapperOfMail(mail); });
    if (!switchOn)
        return;
    try {
        if (!readOutlookSettings()->getDisableEnhancedOutlookIntegration())
            mail->save();
    } catch (...) {
    }
    optimizeAttachments(mail, &cancel, PipelineSend, &sendGuard);
}

void COAddin::optimizeAttachments(const std::shared_ptr<outlook::IMailItem>& mail, bool* cancel, PipelineMode mode,
                                  qvutils::ScopeGuard* sendGuard) {
    if (running_)
        return;
    running_ = true;
    const qvutils::ScopeGuard endRun([this] { running_ = false; });
    AttachmentPipeline::Outcome outcome;
    try {
        HostWindow window = 0;
        if (mode == PipelineSelectedMail)
            application_->getActiveExplorerWindow(window);
        else
            window = windowOfMail(*mail);
        AttachmentPipeline pipeline(*application_, messageBoxes_, mode);
        outcome = pipeline.run(*mail, window);
    } catch (...) {
        // A run that failed part-way leaves the mail as the pipeline left it, untagged.
        return;
    }
    if (outcome.cancelSend && cancel && sendGuard) {
        sendGuard->dismiss();
        *cancel = true;
    }
    if (outcome.tag)
        writeEmailTag(*mail);
}
