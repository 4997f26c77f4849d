/*
 * Connects the add-in to its host and keeps one wrapper for each mail window. OnConnection()
 * accepts Outlook, registers the send handler and starts the timer; each tick runs
 * scanInspectors(), which passes new windows to onNewInspector(). application_ is set only for
 * Outlook, so a null one tells the other methods to do nothing. OnDisconnection() undoes the setup
 * and also runs from the destructor.
 */
#include "Outlook Addin/addin/COAddin.h"

#include <algorithm>

#include "Outlook Addin/addin/OutlookSettings.h"
#include "Outlook Addin/settingspage/AttachmentSettings.h"

namespace {

// The earlier product's add-in, switched off at the first connection.
constexpr std::u16string_view kPreviousAddin = u"TrimletOutlook.OAddIn";
constexpr int kScanIntervalMs = 100;
// Outlook 2007 is version 12: from it on the ribbon, before it the legacy toolbars.
constexpr int kLastLegacyVersion = 11;

} // namespace

COAddin::COAddin(IHostMessageBoxes& messageBoxes, IAttachmentSettingsPage& settingsPage, IMailDetailsView& detailsView)
    : messageBoxes_(messageBoxes), settingsPage_(settingsPage), detailsView_(detailsView) {}

// Binds the two references to the object's own page and dialogs, which are declared before them
// and live as long.
COAddin::COAddin(IHostMessageBoxes& messageBoxes)
    : messageBoxes_(messageBoxes), settingsPage_(ownSettingsPage_), detailsView_(ownDetailsView_) {}

COAddin::~COAddin() {
    // The sinks and the timer call back into this object: none may outlive it.
    if (application_ && !hostedInWord_)
        OnDisconnection(0);
}

// "16.0.4266" gives 16; text without leading digits, such as "x.1", gives 0.
int COAddin::getOutlookMajorVersion(const std::u16string& version) {
    const std::size_t point = version.find(u'.');
    if (point == std::u16string::npos)
        return 0;
    // Leading digits, as wtol reads them.
    long value = 0;
    // The bound on value stops the loop at six digits, well before the number could overflow.
    for (std::size_t i = 0; i < point && version[i] >= u'0' && version[i] <= u'9' && value < 100000; ++i)
        value = value * 10 + (version[i] - u'0');
    return static_cast<int>(value);
}

os::HRESULT COAddin::OnConnection(std::shared_ptr<outlook::IOutlookApplication> application, int /*connectMode*/,
                                  IComAddInInstance* addInInstance) {
    hostedInWord_ = false;
    if (!application)
        return os::E_UNEXPECTED;
    std::optional<std::u16string> name;
    if (const os::HRESULT hr = application->getName(name); os::failed(hr))
        return hr;
    // A host that reports no name is accepted, but nothing is set up for it.
    if (!name)
        return os::S_OK;
    if (*name == u"Microsoft Word") {
        hostedInWord_ = true;
        if (addInInstance)
            addInInstance->setObject(this);
        return os::S_OK;
    }
    if (*name != u"Outlook")
        return os::E_UNEXPECTED;
    application_ = std::move(application);
    std::u16string version;
    application_->getVersion(version);
    majorVersion_ = getOutlookMajorVersion(version);
    outlook2007OrLater_ = majorVersion_ > kLastLegacyVersion;
    // Done once for the object's life, whether or not the other add-in could be switched off, so a
    // user who turns it on again keeps it across reconnections.
    if (!firstConnectionDone_) {
        bool connected = false;
        if (application_->getComAddInConnect(std::u16string(kPreviousAddin), connected) == os::S_OK && connected &&
            os::succeeded(application_->setComAddInConnect(std::u16string(kPreviousAddin), false)))
            previousAddinDisconnected_ = true;
        firstConnectionDone_ = true;
    }
    // A cookie means that the send handler is still registered; a second one would handle each
    // send twice.
    if (sendCookie_ != 0)
        return os::E_FAIL;
    if (const os::HRESULT hr = application_->adviseItemSend(
            [this](std::shared_ptr<outlook::IMailItem> mail, bool& cancel) { onItemSend(mail, cancel); }, sendCookie_);
        os::failed(hr))
        return hr;
    if (timer_ != 0)
        application_->killTimer(timer_);
    timer_ = application_->setTimer(kScanIntervalMs, [this] { scanInspectors(); });
    return os::S_OK;
}

os::HRESULT COAddin::OnDisconnection(int /*mode*/) {
    if (hostedInWord_ || !application_)
        return os::S_OK;
    // Wrappers go first, while application_ and the handlers are still there for them to detach
    // from.
    wrappers_.clear(); // each detaches itself
    knownWindows_.clear();
    if (sendCookie_ != 0)
        application_->unadviseItemSend(sendCookie_);
    // Zeroing the cookie and the timer makes a second call harmless, as when the destructor
    // follows Outlook's own disconnection.
    sendCookie_ = 0;
    if (timer_ != 0)
        application_->killTimer(timer_);
    timer_ = 0;
    return os::S_OK;
}

// Wraps a mail window that is already open at startup without waiting for a tick. It acts only on
// exactly one window; the scan takes care of other cases.
os::HRESULT COAddin::OnStartupComplete() {
    if (hostedInWord_ || !application_)
        return os::S_OK;
    std::int32_t count = 0;
    std::shared_ptr<outlook::IInspector> inspector;
    if (os::succeeded(application_->getInspectorCount(count)) && count == 1 &&
        os::succeeded(application_->getInspector(1, inspector)) && inspector && !wrapperOf(inspector->window()))
        onNewInspector(inspector);
    return os::S_OK;
}

Mail_Item* COAddin::wrapperOf(HostWindow window) const {
    if (window == 0)
        return nullptr;
    for (const auto& wrapper : wrappers_)
        if (wrapper->isAttached() && wrapper->window() == window)
            return wrapper.get();
    return nullptr;
}

// Compares the open windows with those of the last full pass. With A and B known and B and C open,
// C gets a wrapper and the known list becomes B and C. A window that closed is thus forgotten, and
// its handle counts as new if it turns up again.
void COAddin::scanInspectors() {
    if (!application_)
        return;
    std::int32_t count = 0;
    if (os::failed(application_->getInspectorCount(count)))
        return;
    std::vector<HostWindow> seen;
    for (std::int32_t i = 1; i <= count; ++i) {
        std::shared_ptr<outlook::IInspector> inspector;
        const HostWindow window =
            os::succeeded(application_->getInspector(i, inspector)) && inspector ? inspector->window() : 0;
        // An inspector without a window ends the scan: the known list stays for the next tick.
        if (window == 0)
            return;
        seen.push_back(window);
        // A window met again after an early stop keeps its one wrapper.
        if (std::find(knownWindows_.begin(), knownWindows_.end(), window) == knownWindows_.end() && !wrapperOf(window))
            onNewInspector(inspector);
    }
    knownWindows_ = std::move(seen);
}

// The ribbon button takes the saved default for the new window. With the ribbon each mail gets a
// wrapper, a sent one too; the older toolbars only go on mails not yet sent.
void COAddin::onNewInspector(const std::shared_ptr<outlook::IInspector>& inspector) {
    std::shared_ptr<outlook::IMailItem> mail;
    if (!inspector || os::failed(inspector->getCurrentMail(mail)) || !mail)
        return;
    bool sent = false;
    mail->getSent(sent);
    shownToggleState_ = defaultSwitchState();
    if (outlook2007OrLater_)
        wrappers_.push_back(std::make_unique<Mail_Item>(inspector, *this, shownToggleState_, true));
    else if (!sent)
        wrappers_.push_back(std::make_unique<Mail_Item>(inspector, *this, shownToggleState_, false));
    invalidateRibbon();
}

void COAddin::setShownToggleState(bool state) {
    shownToggleState_ = state;
    invalidateRibbon();
}

// An exception must not reach Outlook, so a failing page reports false, as if nothing had changed.
bool COAddin::openSettingsPage() {
    try {
        return showAttachmentSettings(settingsPage_);
    } catch (...) {
        return false;
    }
}

// Detached wrappers may stay in the list until this call, since wrapperOf() passes over them.
void COAddin::pruneDetachedWrappers() {
    std::erase_if(wrappers_, [](const auto& wrapper) { return !wrapper->isAttached(); });
}

// ribbon_ is null until Office has called OnLoad(). Invalidating makes Office ask the label, tip
// and pressed callbacks again.
void COAddin::invalidateRibbon() {
    if (ribbon_)
        ribbon_->invalidate();
}
