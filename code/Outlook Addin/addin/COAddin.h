// The add-in object Outlook loads: connected, it watches the send event, finds new mail windows
// every 100 ms and gives each a wrapper with its switch, supplies the ribbon XML and answers the
// ribbon's callbacks. A send whose switch is on, or "Optimize with Trimora" on one selected mail,
// runs the attachment pipeline (AttachmentPipeline). Loaded into Word it does nothing. Every
// method runs on Outlook's user-interface thread; nothing throws out of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "Outlook Addin/addin/Mail_Item.h"
#include "Outlook Addin/addin/PipelineMode.h"
#include "Outlook Addin/details/TRMADetailsViewDlg.h"
#include "Outlook Addin/host/OutlookHost.h"
#include "Outlook Addin/settingspage/PageOutLookAttachment.h"
#include "utils/ScopeGuard.h"

// The Office add-in object of a host, whose Object the add-in sets to itself in Word.
class IComAddInInstance {
public:
    virtual ~IComAddInInstance() = default;
    virtual void setObject(void* object) = 0;
};

class COAddin {
public:
    // The windows the add-in shows; none is owned, all must outlive the object.
    COAddin(IHostMessageBoxes& messageBoxes, IAttachmentSettingsPage& settingsPage, IMailDetailsView& detailsView);
    // With the add-in's own settings page and details dialog.
    explicit COAddin(IHostMessageBoxes& messageBoxes);
    ~COAddin();
    COAddin(const COAddin&) = delete;
    COAddin& operator=(const COAddin&) = delete;

    // The add-in's connection: S_OK in Outlook (send sink advised, timer started) and in Word
    // (nothing set up); E_UNEXPECTED in any other host, or the failure of reading its name.
    os::HRESULT OnConnection(std::shared_ptr<outlook::IOutlookApplication> application, int connectMode,
                             IComAddInInstance* addInInstance);
    os::HRESULT OnDisconnection(int mode);
    os::HRESULT OnAddInsUpdate() { return os::E_NOTIMPL; }
    os::HRESULT OnStartupComplete();
    os::HRESULT OnBeginShutdown() { return os::E_NOTIMPL; }

    // The ribbon XML of a ribbon id: the compose window's and the explorer's; nothing for others
    // (and nothing in Word). E_POINTER without an output.
    os::HRESULT GetCustomUI(const std::u16string& ribbonId, std::u16string* xml) const;

    // Ribbon callbacks.
    void OnLoad(std::shared_ptr<IRibbonUI> ribbon);
    std::u16string OptLabel() const;
    std::u16string OptTip() const;
    QImage OptImage() const;
    std::u16string SettingsLabel() const;
    std::u16string SettingsTip() const;
    void SettingsClicked();
    // The pictures the XML names by "image"; a null image for other names.
    QImage CustomUILoadImage(const std::u16string& imageId) const;
    void OptAttClicked(bool pressed);
    bool OptAttPressed() const { return shownToggleState_; }
    std::u16string ManageLabel() const;
    std::u16string SettingsMenuLabel() const;
    std::u16string HelpMenuLabel() const;
    void HelpClicked();
    std::u16string TrimoraLabel() const;
    std::u16string GetRibbonSupertip(const std::u16string& controlId) const;
    void OptimizeSelectionClicked();
    bool IsEmailContextMenuOptimizeItemVisible();
    bool IsEmailContextMenuViewItemVisible();
    std::u16string MailContextMenuOptimizeLabel() const;
    std::u16string MailContextMenuViewLabel() const;
    void ViewTrimoraDetailsClicked();

    // The timer's work: wraps every mail window not seen before.
    void scanInspectors();
    void onNewInspector(const std::shared_ptr<outlook::IInspector>& inspector);
    // Outlook's ItemSend.
    void onItemSend(const std::shared_ptr<outlook::IMailItem>& mail, bool& cancel);

    // What the wrappers call.
    void setShownToggleState(bool state);
    bool openSettingsPage();
    void pruneDetachedWrappers();
    outlook::IOutlookApplication& application() { return *application_; }

    // The number before the first point of Outlook's version; 0 without a point.
    static int getOutlookMajorVersion(const std::u16string& version);
    // The attached wrapper of a window; null when none.
    Mail_Item* wrapperOf(HostWindow window) const;
    const std::vector<std::unique_ptr<Mail_Item>>& wrappers() const { return wrappers_; }
    bool previousAddinDisconnected() const { return previousAddinDisconnected_; }

private:
    void optimizeAttachments(const std::shared_ptr<outlook::IMailItem>& mail, bool* cancel, PipelineMode mode,
                             qvutils::ScopeGuard* sendGuard);
    void invalidateRibbon();
    std::shared_ptr<outlook::IMailItem> selectedMail();
    void detachWrapperOfMail(const std::shared_ptr<outlook::IMailItem>& mail);

    IHostMessageBoxes& messageBoxes_;
    AttachmentSettingsPage ownSettingsPage_;
    MailDetailsDialogs ownDetailsView_;
    IAttachmentSettingsPage& settingsPage_;
    IMailDetailsView& detailsView_;
    std::shared_ptr<outlook::IOutlookApplication> application_;
    std::shared_ptr<IRibbonUI> ribbon_;
    std::uint32_t sendCookie_ = 0;
    bool shownToggleState_ = true;
    std::vector<std::unique_ptr<Mail_Item>> wrappers_;
    std::vector<HostWindow> knownWindows_;
    bool previousAddinDisconnected_ = false;
    bool firstConnectionDone_ = false;
    bool outlook2007OrLater_ = false;
    bool hostedInWord_ = false;
    int majorVersion_ = 0;
    std::uintptr_t timer_ = 0;
    // A run is waiting for the desktop program: another send or selection run is refused.
    bool running_ = false;
};
