// The add-in object: connection, the mail-window wrappers and the ribbon.
#include <gtest/gtest.h>

#include "OutlookAddinFixture.h"
#include "Outlook Addin/tag/EmailTagProperty.h"
#include "platform/os/Text.h"
#include "settings/constants/RegistryNames.h"
#include "settings/object/PPSettings.h"

namespace fs = std::filesystem;

namespace {

// The tests drive the add-in through its public entry points against an in-memory Outlook; tick()
// fires the timer by which new mail windows are found.
class COAddinTest : public OutlookAddinFixture {};

// Keeps the pointer the add-in hands over, so the test can compare it with the add-in's own
// address.
struct RecordingAddInInstance : IComAddInInstance {
    void setObject(void* o) override { object = o; }
    void* object = nullptr;
};

TEST_F(COAddinTest, ConnectsToOutlookAndIdlesInWord) {
    // The major version is the number before the first dot: "15.0.0.4420" gives 15. Without a dot,
    // as in "16", or with an empty text, the answer is 0.
    for (const auto& [version, major] : std::vector<std::pair<std::u16string, int>>{
             {u"15.0.0.4420", 15}, {u"14.0.7000.0", 14}, {u"11.0.8169", 11}, {u"16", 0}, {u"", 0}})
        EXPECT_EQ(COAddin::getOutlookMajorVersion(version), major);

    auto word = std::make_shared<FolderOutlook>();
    word->name = u"Microsoft Word";
    RecordingAddInInstance instance;
    COAddin inWord(boxes_, page_, details_);
    // In Word the connection succeeds and the object is still handed over, but neither the send
    // sink nor the timer is set up.
    EXPECT_EQ(inWord.OnConnection(word, 0, &instance), os::S_OK);
    EXPECT_EQ(instance.object, &inWord);
    EXPECT_FALSE(word->sendSinkAdvised());
    EXPECT_EQ(word->timers(), 0u);
    // Filled beforehand, so the empty result proves that the call cleared the text.
    std::u16string xml = u"x";
    EXPECT_EQ(inWord.GetCustomUI(u"Microsoft.Outlook.Mail.Compose", &xml), os::S_OK);
    EXPECT_EQ(xml, u"");

    auto other = std::make_shared<FolderOutlook>();
    other->name = u"Microsoft Excel";
    // A host name that is a text but neither Outlook nor Word is refused with an error.
    EXPECT_EQ(COAddin(boxes_, page_, details_).OnConnection(other, 0, nullptr), os::E_UNEXPECTED);
    other->name = std::nullopt; // a name that is not a text: nothing set up
    EXPECT_EQ(COAddin(boxes_, page_, details_).OnConnection(other, 0, nullptr), os::S_OK);
    EXPECT_FALSE(other->sendSinkAdvised());

    // Entered as connected before the add-in starts; connecting must switch this entry to false
    // and remember having done so.
    outlook_->comAddIns[u"TrimletOutlook.OAddIn"] = true;
    connect();
    EXPECT_TRUE(outlook_->sendSinkAdvised());
    EXPECT_EQ(outlook_->timers(), 1u);
    EXPECT_FALSE(outlook_->comAddIns[u"TrimletOutlook.OAddIn"]);
    EXPECT_TRUE(addin_->previousAddinDisconnected());
    EXPECT_EQ(addin_->OnConnection(outlook_, 0, nullptr), os::E_FAIL); // the sink is still advised
    // Disconnection has to undo both things the connection set up, the send sink and the timer.
    EXPECT_EQ(addin_->OnDisconnection(0), os::S_OK);
    EXPECT_FALSE(outlook_->sendSinkAdvised());
    EXPECT_EQ(outlook_->timers(), 0u);
}

TEST_F(COAddinTest, EveryMailWindowGetsOneWrapperWithThePolicysSwitch) {
    // Policy 0 comes last on purpose: it stays in force for the rest of the test, where the
    // toggle's choice must be remembered. Its expected true is the stored status before any click.
    connect();
    // Policy 0: the user's last choice ("Optimization status").
    for (const auto& [policy, expected] : std::vector<std::pair<std::uint32_t, bool>>{{2, false}, {1, true}, {0, true}}) {
        setOutlookValue(regValueAttachmentOptimization, policy, true);
        const auto mail = openMail("policy" + std::to_string(policy), {});
        outlook_->tick();
        Mail_Item* wrapper = addin_->wrapperOf(mail->inspector->window());
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(wrapper->getSwitch(), expected) << policy;
        EXPECT_EQ(addin_->OptAttPressed(), expected);
    }
    EXPECT_EQ(addin_->wrappers().size(), 3u);

    // The toggle inverts the active window's switch and, under policy 0, is the next default.
    addin_->OptAttClicked(false);
    // The active inspector is the one opened last, under policy 0, whose switch was on.
    EXPECT_FALSE(addin_->wrapperOf(outlook_->activeInspector->window())->getSwitch());
    EXPECT_EQ(addin_->OptLabel(), u"Trimora Disabled");
    EXPECT_EQ(addin_->OptTip(), u"Enable optimization of attachments for this message");
    const auto next = openMail("next", {});
    outlook_->tick();
    // The click stored false as the status, and policy 0 hands that to the next window.
    EXPECT_FALSE(addin_->wrapperOf(next->inspector->window())->getSwitch());

    // Activating a window shows its own switch.
    outlook_->inspectors[1]->activate();
    // Index 1 is the window opened under policy 1, still on, although the ribbon showed off for
    // the last click.
    EXPECT_TRUE(addin_->OptAttPressed());
    EXPECT_EQ(addin_->OptLabel(), u"Trimora Enabled");

    // An inspector without a window stops the scan; the windows met before it keep one wrapper.
    outlook_->inspectors.push_back(std::make_shared<FolderInspector>(0, next));
    outlook_->tick();
    outlook_->tick();
    // Three policy windows and "next" make four; two scans over the same list add no second
    // wrapper, and the one with handle 0 gets none.
    EXPECT_EQ(addin_->wrappers().size(), 4u);
    outlook_->inspectors.pop_back();

    // Closing detaches; a reused window handle is wrapped afresh.
    auto closed = outlook_->inspectors[0];
    closed->close();
    // A detached wrapper reports window 0, so a lookup by the real handle no longer matches it.
    EXPECT_EQ(addin_->wrapperOf(closed->window()), nullptr);
    // Zero sinks means that both the Close and the Activate cookie were given back.
    EXPECT_EQ(closed->sinks(), 0u);
    outlook_->inspectors.erase(outlook_->inspectors.begin());
    outlook_->tick();
    // A new inspector under the old handle: the lookup must find a wrapper made for it, not the
    // detached one.
    const auto reused = std::make_shared<FolderInspector>(closed->window(), next);
    outlook_->inspectors.push_back(reused);
    outlook_->tick();
    EXPECT_NE(addin_->wrapperOf(reused->window()), nullptr);
}

TEST_F(COAddinTest, StartupCompleteWrapsTheOneOpenWindowAndLegacyOutlookGetsToolbars) {
    connect(u"11.0.8169");
    const auto mail = openMail("legacy", {});
    // No tick comes before the check, so the wrapper and its toolbar must come from this call
    // alone.
    addin_->OnStartupComplete();
    ASSERT_EQ(addin_->wrappers().size(), 1u);
    ASSERT_EQ(outlook_->commandBars.size(), 1u);
    auto& bar = *outlook_->commandBars[0];
    ASSERT_EQ(bar.buttons.size(), 2u);
    EXPECT_TRUE(bar.visible);
    auto& toggle = *bar.buttons[0];
    EXPECT_EQ(toggle.caption, u"Optimize Attachments");
    EXPECT_EQ(toggle.face, 202);
    EXPECT_EQ(toggle.tag.rfind(u"TrimoraToggle", 0), 0u);
    // 13 characters of "TrimoraToggle" and 8 hexadecimal digits of the wrapper's address.
    EXPECT_EQ(toggle.tag.size(), 13u + 8u);
    EXPECT_TRUE(toggle.down);
    // The click goes through setSwitch, so the pressed look and the tooltip change together; the
    // tip names what the next click would do.
    toggle.click();
    EXPECT_FALSE(toggle.down);
    EXPECT_EQ(toggle.tooltip, u"Enable optimization of attachments for this message");
    bar.buttons[1]->click();
    EXPECT_EQ(page_.shown, 1);
    // A search that may only match at position 0, hence a test of the beginning; the lines after
    // it depend on the settings.
    EXPECT_EQ(bar.buttons[1]->tooltip.rfind(u"Currently set to optimize:", 0), 0u);
    // A sent mail in old Outlook gets no wrapper; closing removes the toolbar.
    const auto sent = openMail("sent", {});
    // Marked before the tick, because the scan decides at that moment whether to wrap the window.
    sent->sent = true;
    outlook_->tick();
    EXPECT_EQ(addin_->wrappers().size(), 1u);
    // The Close sink runs detach, which removes the bar from the window.
    mail->inspector->close();
    EXPECT_TRUE(bar.removed);
}

TEST_F(COAddinTest, RibbonXmlIsWellFormedAndFollowsThePolicy) {
    connect(u"15.0.0.4420");
    // Python's XML parser raises an error on malformed text, so no ids are printed and the
    // comparison fails. For good XML the ids come in document order, which lets one string check
    // presence and order.
    auto parse = [this](const std::u16string& ribbonId) {
        std::u16string xml;
        EXPECT_EQ(addin_->GetCustomUI(ribbonId, &xml), os::S_OK);
        const fs::path file = root() / "ribbon.xml";
        trmtest::writeFile(file, *os::utf16ToUtf8(xml));
        return trmtest::run({trmtest::python(), "-c",
                             "import sys, xml.dom.minidom as m\n"
                             "d = m.parse(sys.argv[1])\n"
                             "print(' '.join(e.getAttribute('id') for e in d.getElementsByTagName('*') if e.getAttribute('id')))",
                             file.string()})
            .output;
    };
    EXPECT_EQ(parse(u"Microsoft.Outlook.Mail.Compose"), "TrimoraGroup OptAtt Settings Trimora TrimoraGroup2 Settings2 TabHelp\n");
    EXPECT_EQ(parse(u"Microsoft.Outlook.Explorer"),
              "TrimoraGroup ManageMenu ManageMenuSettings ManageMenuHelp TRMASeparator trmaOptimize trmaView\n");
    // Written as a machine value; the separator and the two optimise and view entries must vanish
    // while the manage menu stays.
    setOutlookValue(regValueDisableEnhancedOutlookIntegration, 1, true);
    EXPECT_EQ(parse(u"Microsoft.Outlook.Explorer"), "TrimoraGroup ManageMenu ManageMenuSettings ManageMenuHelp\n");
    std::u16string xml = u"x";
    EXPECT_EQ(addin_->GetCustomUI(u"Microsoft.Outlook.Mail.Read", &xml), os::S_OK);
    EXPECT_EQ(xml, u"");
    EXPECT_EQ(addin_->GetCustomUI(u"Microsoft.Outlook.Explorer", nullptr), os::E_POINTER);

    // Version 15 shows the label in capitals; the context menu test expects "Trimora" under
    // version 14.
    EXPECT_EQ(addin_->TrimoraLabel(), u"TRIMORA");
    for (const char16_t* image : {u"Settings", u"Help", u"ContenxtMenuOptImage", u"ContenxtMenuViewImage"})
        EXPECT_FALSE(addin_->CustomUILoadImage(image).isNull());
    EXPECT_TRUE(addin_->CustomUILoadImage(u"Other").isNull());
    EXPECT_EQ(addin_->OptImage().width(), 32);
    EXPECT_EQ(addin_->GetRibbonSupertip(u"TabHelp"), u"Get help with Trimora");
    EXPECT_EQ(addin_->GetRibbonSupertip(u"Other"), u"");

    PPSettings none(SettingsTypeOutlook, nullptr);
    // Pointers to the seven setters other than zip, so that zip is the only type left on.
    for (auto set : {&PPSettings::setOptimizePowerPoint, &PPSettings::setOptimizeWord, &PPSettings::setOptimizeExcel,
                     &PPSettings::setOptimizeJPEG, &PPSettings::setOptimizePNG, &PPSettings::setOptimizeTIFF,
                     &PPSettings::setOptimizePDF})
        (none.*set)(false);
    none.setOptimizeZip(true);
    none.save();
    // Zip alone is enough to keep the heading; once it is off as well, the tip becomes the "no
    // file types" text.
    EXPECT_EQ(addin_->SettingsTip(), u"Currently set to optimize:\n (also inside zip archives)");
    none.setOptimizeZip(false);
    none.save();
    EXPECT_EQ(addin_->GetRibbonSupertip(u"ManageMenuSettings"),
              u"No file types have been selected for optimization. Click here to select file types.");

    auto ribbon = std::make_shared<InMemoryRibbon>();
    // The ribbon has to be handed over before the clicks, since the add-in invalidates the one it
    // received here.
    addin_->OnLoad(ribbon);
    page_.answer = 2;
    addin_->SettingsClicked();
    EXPECT_EQ(ribbon->invalidations, 0); // a cancelled page changes nothing
    // Answer 1 stands for an accepted page: the tips may have changed, so the ribbon is asked to
    // redraw exactly once.
    page_.answer = 1;
    addin_->SettingsClicked();
    EXPECT_EQ(ribbon->invalidations, 1);

    // The help path is derived from this one: bin/Trimora is replaced by
    // share/trimora/lang/en/Email.html under /opt/trimora.
    setUserExePath("/opt/trimora/bin/Trimora");
    addin_->HelpClicked();
    ASSERT_EQ(services_.help->calls.size(), 1u);
    // The help of the installed desktop program: in its data folder beside bin/.
    EXPECT_EQ(services_.help->calls[0].page, u"/opt/trimora/share/trimora/lang/en/Email.html");
    EXPECT_EQ(services_.help->calls[0].anchor, u"");
}

TEST_F(COAddinTest, ContextMenuOffersWhatTheSelectedMailAllows) {
    connect(u"14.0.7000.0");
    EXPECT_EQ(addin_->TrimoraLabel(), u"Trimora");
    const auto inlineOnly = openMail("inline", {});
    // Neither attachment qualifies: the picture is referenced from the mail's HTML body, and a
    // .txt is not a type that gets optimised.
    inlineOnly->attach(file("logo.png", 100), u"logo.png", 0, outlook::ATT_MHTML_REF);
    inlineOnly->attach(file("notes.txt", 100));
    outlook_->selection = {inlineOnly};
    EXPECT_FALSE(addin_->IsEmailContextMenuOptimizeItemVisible());
    EXPECT_FALSE(addin_->IsEmailContextMenuViewItemVisible());
    // The upper-case extension checks that the type is recognised whatever its case.
    inlineOnly->attach(file("Report.PDF", 100), u"Report.PDF", 0, 0);
    EXPECT_TRUE(addin_->IsEmailContextMenuOptimizeItemVisible());

    // The tag swaps the two entries: a mail already optimised offers its details instead of
    // another run.
    writeEmailTag(*inlineOnly);
    EXPECT_FALSE(addin_->IsEmailContextMenuOptimizeItemVisible());
    EXPECT_TRUE(addin_->IsEmailContextMenuViewItemVisible());
    addin_->ViewTrimoraDetailsClicked();
    ASSERT_EQ(details_.shown.size(), 1u);
    EXPECT_EQ(details_.shown[0].optimizedBy, u"Trimora Desktop (v9.1.4)");

    // With two mails selected both entries hide, even though the first is tagged, and the details
    // click shows nothing more.
    outlook_->selection = {inlineOnly, openMail("second", {})};
    EXPECT_FALSE(addin_->IsEmailContextMenuOptimizeItemVisible());
    EXPECT_FALSE(addin_->IsEmailContextMenuViewItemVisible());
    addin_->ViewTrimoraDetailsClicked();
    EXPECT_EQ(details_.shown.size(), 1u);
    EXPECT_EQ(addin_->MailContextMenuOptimizeLabel(), u"Optimize with Trimora");
    EXPECT_EQ(addin_->MailContextMenuViewLabel(), u"View Trimora Details");
}

} // namespace
