/*
 * Connects one ribbon button to the host application and walks the active document through save,
 * close and launch. OnConnection must succeed first: it sets the application, its kind, the
 * command bars and the settings that the other callbacks read. Command bar updates invalidate the
 * ribbon, which makes the host ask GetEnabled again. A press runs onClick, where each step either
 * goes on or ends the hand-over, and launchOptimizer comes last.
 */
#include "TRMAOfficeRibbonAddin/addin/CConnect.h"

#include <exception>

#include "TRMAOfficeRibbonAddin/onedrive/OneDrivePathResolver.h"
#include "TRMAOfficeRibbonAddin/strings/RibbonStringTable.h"
#include "launcher/DesktopProcess.h"
#include "launcher/InstalledExePath.h"
#include "platform/os/Files.h"
#include "solutions/Trimora Desktop/ui/PremultipliedPng.h"

namespace {

using MB = IHostMessageBoxes;

// The host's own Save As command.
constexpr int kSaveAsControlId = 748;

} // namespace

CConnect::CConnect(std::shared_ptr<IHostMessageBoxes> messageBoxes) : messageBoxes_(std::move(messageBoxes)) {}

CConnect::~CConnect() {
    // The sink calls back into this object: it must not outlive it.
    if (commandBars_ && cookie_ != 0)
        commandBars_->unadvise(cookie_);
}

os::HRESULT CConnect::OnConnection(std::shared_ptr<IOfficeApplication> application, int /*connectMode*/) {
    application_ = std::move(application);
    kind_ = application_ ? application_->kind() : std::nullopt;
    // An unknown host leaves before anything is advised, so there is no sink to take down later.
    if (!kind_)
        return os::E_UNEXPECTED;
    commandBars_ = application_->getCommandBars();
    // The sink captures this object by plain pointer, so it has to be removed through the cookie
    // before the object goes. A cookie of 0 means no sink was connected.
    if (commandBars_)
        cookie_ = commandBars_->advise([this] { onCommandBarsUpdate(); });
    settings_ = RibbonSettings::read();
    return os::S_OK;
}

os::HRESULT CConnect::OnDisconnection(int /*removeMode*/) {
    if (commandBars_ && cookie_ != 0)
        commandBars_->unadvise(cookie_);
    // Clearing the cookie keeps the destructor from removing the same sink a second time.
    cookie_ = 0;
    application_.reset();
    return os::S_OK;
}

os::HRESULT CConnect::GetCustomUI(const std::u16string& /*ribbonId*/, std::u16string* xml) const {
    if (!xml)
        return os::E_POINTER;
    // The texts are inserted as they stand, with no escaping here, so the settings must already
    // hold text that is valid inside XML attributes.
    const RibbonSettings& s = settings_;
    *xml = u"<customUI xmlns=\"http://schemas.microsoft.com/office/2006/01/customui\" " + s.namespaceText +
           u" xmlns:trm=\"TRMAOfficeRibbonAddin.connect\" onLoad=\"OnLoad\">"
           u"<ribbon><tabs><" + s.tab + u">"
           u"<group " + s.group + u">"
           u"<button idQ=\"trm:optbutton\" getImage=\"OptImage\" getEnabled=\"GetEnabled\" " + s.buttonCustom +
           u" size=\"" + s.size + u"\" label=\"" + s.label + u"\" screentip=\"" + s.screentip + u"\" supertip=\"" +
           s.supertip + u"\" onAction=\"ButtonClicked\"/>"
           u"</group></tab></tabs></ribbon></customUI>";
    return os::S_OK;
}

os::HRESULT CConnect::ButtonClicked() {
    if (kind_)
        onClick();
    // The host gets S_OK even when the hand-over stopped; the user learns of it from the message
    // boxes.
    return os::S_OK;
}

QImage CConnect::OptImage() const { return loadPremultipliedPng(QStringLiteral(":/TRMAOfficeRibbonAddin/202.png")); }

os::HRESULT CConnect::GetEnabled(bool* enabled) {
    if (!enabled)
        return os::E_POINTER;
    *enabled = true;
    // Word and PowerPoint keep the button enabled without a document; onClick then returns without
    // doing anything.
    if (kind_ != OfficeApplicationKind::Excel)
        return os::S_OK;
    std::shared_ptr<IOfficeDocument> workbook;
    const os::HRESULT hr = application_ ? application_->getActiveDocument(workbook) : os::E_UNEXPECTED;
    *enabled = os::succeeded(hr) && workbook;
    return hr;
}

os::HRESULT CConnect::OnLoad(std::shared_ptr<IRibbonUI> ribbon) {
    ribbon_ = std::move(ribbon);
    return os::S_OK;
}

void CConnect::onCommandBarsUpdate() {
    // The ribbon arrives separately through OnLoad, so updates before that are ignored.
    if (ribbon_)
        ribbon_->invalidate();
}

HostWindow CConnect::messageBoxParent() {
    // PowerPoint's boxes are owned by its main window, those of the other hosts by whatever window
    // is in the foreground.
    if (kind_ == OfficeApplicationKind::PowerPoint && application_)
        return application_->getWindow();
    return messageBoxes_->foregroundWindow();
}

int CConnect::messageBox(int textId, unsigned style) {
    return messageBoxes_->show(messageBoxParent(), loadRibbonString(textId), loadRibbonString(IDS_CAPTION), style);
}

void CConnect::runSaveAs() {
    if (!commandBars_)
        return;
    if (const auto control = commandBars_->findControl(kSaveAsControlId))
        control->execute();
}

void CConnect::onClick() {
    std::shared_ptr<IOfficeDocument> document;
    if (!application_ || os::failed(application_->getActiveDocument(document)) || !document)
        return;
    // The name is read while the document is still open, since it is needed after close().
    std::u16string fullName;
    if (os::failed(document->getFullName(fullName)))
        return;
    std::u16string folder;
    if (os::failed(document->getPath(folder)) || folder.empty()) {
        // Never saved: the user saves and presses the button again.
        messageBox(IDS_SAVE_FIRST, MB::MB_ICONINFORMATION);
        runSaveAs();
        return;
    }
    bool saved = false;
    // A failed query counts as unsaved changes, so the user is asked rather than the state
    // assumed.
    if (os::failed(document->getSaved(saved)) || !saved) {
        const int answer = messageBox(IDS_SAVE_NOW, MB::MB_YESNOCANCEL | MB::MB_ICONQUESTION);
        if (answer == MB::IDYES && os::failed(document->save())) {
            messageBox(IDS_SAVE_FAILED, MB::MB_ICONWARNING);
            return;
        }
        // No goes on without saving; Cancel, or an answer other than Yes and No, ends the
        // hand-over with the document still open.
        if (answer != MB::IDYES && answer != MB::IDNO)
            return;
    }
    if (messageBox(IDS_CLOSE_CONFIRM, MB::MB_YESNO | MB::MB_ICONQUESTION) != MB::IDYES)
        return;
    // A document the host kept open (the user cancelled its own question) is not handed over.
    if (os::failed(document->close()))
        return;
    if (!launchOptimizer(fullName))
        messageBox(IDS_LAUNCH_FAILED, MB::MB_ICONWARNING);
}

bool CConnect::launchOptimizer(const std::u16string& documentPath) {
    const std::u16string program = readInstalledExePath();
    if (program.empty())
        return false;
    // Resolving the address is optional: if it throws, the program is started with the name the
    // host gave.
    std::u16string path = documentPath;
    try {
        OneDrivePathResolver resolver;
        path = resolver.resolve(documentPath);
    } catch (const std::exception&) {
        path = documentPath;
    }
    return DesktopProcess::startDetached(program, {u"/addin", path});
}
