// The add-in's ribbon: its XML and the callbacks the XML names.
#include "Outlook Addin/addin/COAddin.h"

#include "Outlook Addin/addin/OutlookSettings.h"
#include "Outlook Addin/strings/OutlookStringTable.h"
#include "Outlook Addin/tag/EmailTagProperty.h"
#include "Outlook Addin/tag/MailDetails.h"
#include "help/HelpTopics.h"
#include "help/IResourceLocaleAccessor.h"
#include "launcher/InstalledExePath.h"
#include "settings/constants/ExtensionTable.h"
#include "solutions/Trimora Desktop/ui/PremultipliedPng.h"
#include "utils/PathUtils.h"

namespace {

// The ids by which Outlook asks for the XML of its two windows; GetCustomUI() compares them
// exactly.
constexpr std::u16string_view kComposeRibbon = u"Microsoft.Outlook.Mail.Compose";
constexpr std::u16string_view kExplorerRibbon = u"Microsoft.Outlook.Explorer";
// From Outlook 2013 on the tabs' labels are upper case.
constexpr int kLastMixedCaseVersion = 14;

// Office finds the callbacks by the names in this text, so renaming a method means changing it
// here too. The 2006 schema is the one Outlook 2007 understands. Both settings buttons share their
// callbacks, while the "image" names go to CustomUILoadImage().
constexpr std::u16string_view kComposeXml =
    u"<customUI xmlns=\"http://schemas.microsoft.com/office/2006/01/customui\" onLoad=\"OnLoad\" "
    u"loadImage=\"CustomUILoadImage\"><ribbon><tabs>"
    u"<tab idMso=\"TabNewMailMessage\">"
    u"<group id=\"TrimoraGroup\" insertBeforeMso=\"GroupInclude\" label=\"Trimora\">"
    u"<toggleButton id=\"OptAtt\" size=\"large\" getLabel=\"OptLabel\" getScreentip=\"OptTip\" getImage=\"OptImage\" "
    u"getPressed=\"OptAttPressed\" onAction=\"OptAttClicked\"/>"
    u"<dialogBoxLauncher><button id=\"Settings\" getLabel=\"SettingsLabel\" getSupertip=\"SettingsTip\" "
    u"onAction=\"SettingsClicked\"/></dialogBoxLauncher>"
    u"</group></tab>"
    u"<tab id=\"Trimora\" insertAfterMso=\"TabFormatText\" getLabel=\"TrimoraLabel\">"
    u"<group id=\"TrimoraGroup2\" label=\"Trimora\">"
    u"<button id=\"Settings2\" image=\"Settings\" size=\"large\" getLabel=\"SettingsLabel\" getSupertip=\"SettingsTip\" "
    u"onAction=\"SettingsClicked\"/>"
    u"<button id=\"TabHelp\" image=\"Help\" size=\"large\" getLabel=\"HelpMenuLabel\" getSupertip=\"GetRibbonSupertip\" "
    u"onAction=\"HelpClicked\"/>"
    u"</group></tab>"
    u"</tabs></ribbon></customUI>";

// Stops short of the closing customUI tag: GetCustomUI() adds it after the optional context menu
// part. The 2009 schema is needed because the 2006 one has no contextMenus element.
constexpr std::u16string_view kExplorerXmlHead =
    u"<customUI xmlns=\"http://schemas.microsoft.com/office/2009/07/customui\" onLoad=\"OnLoad\" "
    u"loadImage=\"CustomUILoadImage\"><ribbon><tabs>"
    u"<tab idMso=\"TabMail\">"
    u"<group id=\"TrimoraGroup\" insertAfterMso=\"GroupFind\" label=\"Trimora\">"
    u"<menu id=\"ManageMenu\" getImage=\"OptImage\" getLabel=\"ManageLabel\" getSupertip=\"GetRibbonSupertip\" "
    u"size=\"large\">"
    u"<button id=\"ManageMenuSettings\" getLabel=\"SettingsMenuLabel\" getSupertip=\"GetRibbonSupertip\" "
    u"onAction=\"SettingsClicked\"/>"
    u"<button id=\"ManageMenuHelp\" getLabel=\"HelpMenuLabel\" getSupertip=\"GetRibbonSupertip\" "
    u"onAction=\"HelpClicked\"/>"
    u"</menu></group></tab></tabs></ribbon>";

// The two image names must stay spelled exactly as in CustomUILoadImage(), or the items lose their
// pictures. Visibility is asked through callbacks, as it depends on the selected mail.
constexpr std::u16string_view kExplorerContextMenus =
    u"<contextMenus><contextMenu idMso=\"ContextMenuMailItem\">"
    u"<menuSeparator id=\"TRMASeparator\"/>"
    u"<button id=\"trmaOptimize\" image=\"ContenxtMenuOptImage\" getVisible=\"IsEmailContextMenuOptimizeItemVisible\" "
    u"getLabel=\"MailContextMenuOptimizeLabel\" onAction=\"OptimizeSelectionClicked\"/>"
    u"<button id=\"trmaView\" image=\"ContenxtMenuViewImage\" getVisible=\"IsEmailContextMenuViewItemVisible\" "
    u"getLabel=\"MailContextMenuViewLabel\" onAction=\"ViewTrimoraDetailsClicked\"/>"
    u"</contextMenu></contextMenus>";

// Builds the resource path from the number: 212 gives ":/OutlookAddin/212.png".
QImage picture(int id) {
    return loadPremultipliedPng(QStringLiteral(":/OutlookAddin/%1.png").arg(id));
}

// An attachment the context menu's "Optimize with Trimora" would hand over: not an inline
// reference, with an extension the program optimises.
bool isOptimizable(outlook::IAttachment& attachment) {
    std::uint32_t flags = 0;
    // A missing flags property is treated as no flags, the same reading as in the pipeline's
    // saveOne(), so the menu does not hide attachments that a run would take.
    const os::HRESULT hr = attachment.getAttachFlags(flags);
    if (hr == outlook::MAPI_E_NOT_FOUND)
        flags = 0;
    else if (os::failed(hr) || (flags & outlook::ATT_MHTML_REF) != 0)
        return false;
    std::u16string name;
    return os::succeeded(attachment.getFileName(name)) && isSupportedExtension(name);
}

} // namespace

// The output is emptied first, so an unknown ribbon id, or Word, gets S_OK with an empty text
// rather than leftovers.
os::HRESULT COAddin::GetCustomUI(const std::u16string& ribbonId, std::u16string* xml) const {
    if (!xml)
        return os::E_POINTER;
    xml->clear();
    if (hostedInWord_)
        return os::S_OK;
    if (ribbonId == kComposeRibbon) {
        *xml = kComposeXml;
    } else if (ribbonId == kExplorerRibbon) {
        // Unreadable settings leave this false, so the context menu items are offered by default.
        bool disableEnhanced = false;
        try {
            disableEnhanced = readOutlookSettings()->getDisableEnhancedOutlookIntegration();
        } catch (...) {
        }
        *xml = std::u16string(kExplorerXmlHead) + (disableEnhanced ? u"" : std::u16string(kExplorerContextMenus)) +
               u"</customUI>";
    }
    return os::S_OK;
}

// Kept for invalidateRibbon(); until this call, state changes have no ribbon to refresh.
void COAddin::OnLoad(std::shared_ptr<IRibbonUI> ribbon) { ribbon_ = std::move(ribbon); }

// The label names the present state, while the tip below describes what a click would do, hence
// the opposite pair of strings.
std::u16string COAddin::OptLabel() const { return loadOutlookString(shownToggleState_ ? IDS_ENABLED : IDS_DISABLED); }

std::u16string COAddin::OptTip() const { return loadOutlookString(shownToggleState_ ? IDS_DISABLE_TIP : IDS_ENABLE_TIP); }

QImage COAddin::OptImage() const { return picture(212); }

std::u16string COAddin::SettingsLabel() const { return loadOutlookString(IDS_SETTINGS); }

std::u16string COAddin::SettingsTip() const {
    // Office calls this directly, so a failure to read the settings becomes an empty tip instead
    // of an exception.
    try {
        return settingsSupertip(*readOutlookSettings());
    } catch (...) {
        return {};
    }
}

// The settings tip is built from the settings, so the ribbon is asked to fetch it again once the
// page reports success.
void COAddin::SettingsClicked() {
    if (openSettingsPage())
        invalidateRibbon();
}

QImage COAddin::CustomUILoadImage(const std::u16string& imageId) const {
    if (imageId == u"Settings")
        return picture(214);
    if (imageId == u"Help")
        return picture(216);
    if (imageId == u"ContenxtMenuOptImage")
        return picture(201);
    if (imageId == u"ContenxtMenuViewImage")
        return picture(200);
    return {};
}

// Office's pressed value is ignored: the switch of the active window's wrapper is what counts, and
// it is flipped. The new state is also saved as the default, from which onNewInspector() starts
// the next mail window.
void COAddin::OptAttClicked(bool /*pressed*/) {
    std::shared_ptr<outlook::IInspector> active;
    Mail_Item* wrapper = nullptr;
    if (application_ && os::succeeded(application_->getActiveInspector(active)) && active)
        wrapper = wrapperOf(active->window());
    if (wrapper && wrapper->isRibbonKind()) {
        wrapper->setSwitch(!wrapper->getSwitch());
        saveSwitchAsDefault(wrapper->getSwitch());
        shownToggleState_ = wrapper->getSwitch();
    } else {
        // With no ribbon wrapper to switch, the button is shown as on and nothing is saved. The
        // invalidation below makes Office draw this state instead of the one the click gave it.
        shownToggleState_ = true;
    }
    invalidateRibbon();
}

std::u16string COAddin::ManageLabel() const { return loadOutlookString(IDS_OPTIONS); }
std::u16string COAddin::SettingsMenuLabel() const { return loadOutlookString(IDS_SETTINGS_MENU); }
std::u16string COAddin::HelpMenuLabel() const { return loadOutlookString(IDS_HELP); }

void COAddin::HelpClicked() {
    std::shared_ptr<outlook::IInspector> active;
    // Stays 0 when no mail window is active, as with a click in the explorer; help is then shown
    // without an owner.
    HostWindow owner = 0;
    if (application_ && os::succeeded(application_->getActiveInspector(active)) && active)
        owner = active->window();
    // The help is looked up from the installed program's folder, so without an installation the
    // click does nothing.
    const std::u16string program = readInstalledExePath();
    if (program.empty())
        return;
    showHelpTopic(owner, makeResourceLocaleAccessor(), kHelpTopicEmail, qvutils::parent(program));
}

// Version 14 gives "Trimora", version 15 and later "TRIMORA"; 0, for an unreadable version, counts
// as old.
std::u16string COAddin::TrimoraLabel() const { return majorVersion_ > kLastMixedCaseVersion ? u"TRIMORA" : u"Trimora"; }

// One callback serves several controls and tells them apart by the id in the XML. Both help
// buttons share a text; an unknown id gets an empty tip.
std::u16string COAddin::GetRibbonSupertip(const std::u16string& controlId) const {
    if (controlId == u"ManageMenu")
        return loadOutlookString(IDS_MANAGE_TIP);
    if (controlId == u"ManageMenuSettings")
        return SettingsTip();
    if (controlId == u"ManageMenuHelp" || controlId == u"TabHelp")
        return loadOutlookString(IDS_HELP_TIP);
    return {};
}

// Gives a mail only for a selection of exactly one; an empty or larger selection and a failed read
// all give null, which the callers take as "nothing to do".
std::shared_ptr<outlook::IMailItem> COAddin::selectedMail() {
    std::vector<std::shared_ptr<outlook::IMailItem>> selection;
    if (!application_ || os::failed(application_->getSelection(selection)) || selection.size() != 1)
        return nullptr;
    return selection.front();
}

// running_ is tested because the pipeline pumps messages while it waits, so this click can arrive
// in the middle of another run.
void COAddin::OptimizeSelectionClicked() {
    const auto mail = selectedMail();
    if (!mail || running_)
        return;
    // No send is in progress here, hence the null cancel flag and guard. The mail is saved
    // afterwards because changes to its attachments would otherwise stay unsaved.
    optimizeAttachments(mail, nullptr, PipelineSelectedMail, nullptr);
    mail->save();
}

// Looks for the first attachment worth handing over and stops there. A tagged mail is turned away,
// so this item and the details item are never both shown for the same mail.
bool COAddin::IsEmailContextMenuOptimizeItemVisible() {
    const auto mail = selectedMail();
    std::shared_ptr<outlook::IAttachments> attachments;
    std::int32_t count = 0;
    if (!mail || isMailTagged(*mail) || os::failed(mail->getAttachments(attachments)) || !attachments ||
        os::failed(attachments->getCount(count)))
        return false;
    for (std::int32_t i = 1; i <= count; ++i) {
        std::shared_ptr<outlook::IAttachment> attachment;
        if (os::succeeded(attachments->item(i, attachment)) && attachment && isOptimizable(*attachment))
            return true;
    }
    return false;
}

// The counterpart for mails that already carry the tag; without exactly one selected mail it is
// hidden.
bool COAddin::IsEmailContextMenuViewItemVisible() {
    const auto mail = selectedMail();
    return mail && isMailTagged(*mail);
}

std::u16string COAddin::MailContextMenuOptimizeLabel() const { return loadOutlookString(IDS_OPTIMIZE_WITH); }
std::u16string COAddin::MailContextMenuViewLabel() const { return loadOutlookString(IDS_VIEW_DETAILS); }

// Reads the selection anew, since it may have changed after the menu's visibility was asked;
// without a single mail nothing opens.
void COAddin::ViewTrimoraDetailsClicked() {
    if (const auto mail = selectedMail())
        detailsView_.showDetails(buildMailDetails(*mail));
}
