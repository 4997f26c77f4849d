// The attachment settings page: its rules through the controller, and the Qt page itself.
#include <map>
#include <set>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "LaunchTest.h"
#include "LayoutCheck.h"
#include "Outlook Addin/settingspage/AttachmentSettings.h"
#include "Outlook Addin/settingspage/PageOutLookAttachment.h"
#include "Outlook Addin/strings/OutlookStringTable.h"
#include "WidgetTestSupport.h"
#include "services/fakes/FakeDesktopServices.h"
#include "settings/profiles/IProfileProvider.h"

namespace {

using V = IAttachmentSettingsView;

const std::u16string kIgnoreBelow = u"The value for \"ignore emails below\" must be a number.";
const std::u16string kReductionNumber = u"The minimum reduction must be a number.";
const std::u16string kReductionRange = u"The minimum reduction must be between 0 and 99.";

class FakeView : public IAttachmentSettingsView {
public:
    void setProfiles(const std::vector<std::u16string>& names, int selected) override {
        profiles = names;
        profile = selected;
    }
    int selectedProfile() const override { return profile; }
    bool isChecked(Control c) const override { return checks.count(c) ? checks.at(c) : false; }
    void setChecked(Control c, bool on) override { checks[c] = on; }
    std::u16string text(Control c) const override { return texts.count(c) ? texts.at(c) : u""; }
    void setText(Control c, const std::u16string& t) override { texts[c] = t; }
    void enable(Control c, bool on) override { enabled[c] = on; }
    void hide(Control c) override { hidden.insert(c); }
    void warn(const std::u16string& text, Control focus) override { warnings.push_back({text, focus}); }

    std::vector<std::u16string> profiles;
    int profile = -1;
    std::map<int, bool> checks, enabled;
    std::map<int, std::u16string> texts;
    std::set<int> hidden;
    std::vector<std::pair<std::u16string, Control>> warnings;
};

class AttachmentSettingsTest : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        profiles_ = loadAttachmentProfiles();
        settings_ = std::make_unique<PPSettings>(SettingsTypeOutlook, profiles_);
    }
    std::shared_ptr<IProfileProvider> profiles_;
    std::unique_ptr<PPSettings> settings_;
    FakeView view_;
};

TEST_F(AttachmentSettingsTest, NumbersAreCheckedBeforeAnythingIsStored) {
    struct Case {
        const char16_t* minSize;
        const char16_t* zipSize;
        const char16_t* reduction;
        std::optional<std::pair<std::u16string, V::Control>> warning;
    };
    const Case cases[] = {
        {u"", u"10", u"20", std::pair{kIgnoreBelow, V::kMinEmailSize}},
        {u"0", u"10", u"20", std::nullopt},
        {u"12", u" 1", u"20", std::pair{kIgnoreBelow, V::kMinZippedSize}},
        {u"12", u"10", u"99", std::nullopt},
        {u"12", u"10", u"100", std::pair{kReductionRange, V::kMinReduction}},
        {u"12", u"10", u"-5", std::pair{kReductionNumber, V::kMinReduction}},
        {u"12", u"10", u"1.5", std::pair{kReductionNumber, V::kMinReduction}},
        {u"99999999999", u"10", u"0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.minSize, c.minSize + std::char_traits<char16_t>::length(c.minSize)));
        PPSettings settings(SettingsTypeOutlook, profiles_);
        settings.setMinEmailSize(77);
        FakeView view;
        AttachmentSettingsController controller(settings, profiles_, false, view);
        controller.initialize();
        view.texts[V::kMinEmailSize] = c.minSize;
        view.texts[V::kMinZippedSize] = c.zipSize;
        view.texts[V::kMinReduction] = c.reduction;
        view.checks[V::kCheckEnableZip] = false; // the checks run even with zipping off
        EXPECT_EQ(controller.ok(), !c.warning);
        if (c.warning) {
            ASSERT_EQ(view.warnings.size(), 1u);
            EXPECT_EQ(view.warnings[0], *c.warning);
            EXPECT_EQ(settings.getMinEmailSize(), 77); // nothing stored
        }
    }
    PPSettings huge(SettingsTypeOutlook, profiles_);
    FakeView view;
    AttachmentSettingsController controller(huge, profiles_, false, view);
    controller.initialize();
    view.texts[V::kMinEmailSize] = u"99999999999";
    ASSERT_TRUE(controller.ok());
    EXPECT_EQ(huge.getMinEmailSize(), 2147483647);
}

TEST_F(AttachmentSettingsTest, ZipFieldsFollowTheZipCheckAndAreKeptWhileItIsOff) {
    settings_->setEnableZip(true);
    settings_->setMinZippedEmailSize(300);
    settings_->setMinZippedEmailReduction(15);
    settings_->setUseCustomZipFileExt(false);
    settings_->setCustomZipFileExt(u".piz");
    settings_->setAskZipAttachments(true);
    AttachmentSettingsController controller(*settings_, profiles_, false, view_);
    controller.initialize();
    EXPECT_TRUE(view_.enabled[V::kMinZippedSize]);
    EXPECT_FALSE(view_.enabled[V::kCustomExt]); // custom extension unchecked

    view_.checks[V::kCheckEnableZip] = false;
    view_.checks[V::kCheckCustomExt] = true;
    controller.zipClicked();
    for (const auto control : {V::kMinZippedSize, V::kMinReduction, V::kCustomExt, V::kCheckAskZip, V::kReductionUnit})
        EXPECT_FALSE(view_.enabled[control]) << control;

    view_.texts[V::kMinZippedSize] = u"1";
    view_.texts[V::kMinReduction] = u"2";
    view_.texts[V::kCustomExt] = u".abc";
    view_.checks[V::kCheckAskZip] = false;
    ASSERT_TRUE(controller.ok());
    EXPECT_FALSE(settings_->getEnableZip());
    EXPECT_EQ(settings_->getMinZippedEmailSize(), 300);
    EXPECT_EQ(settings_->getMinZippedEmailReduction(), 15);
    EXPECT_FALSE(settings_->getUseCustomZipFileExt());
    EXPECT_EQ(settings_->getCustomZipFileExt(), u".piz");
    EXPECT_TRUE(settings_->getAskZipAttachments());

    // With zipping on, the extension is stored as typed.
    view_.checks[V::kCheckEnableZip] = true;
    controller.zipClicked();
    EXPECT_TRUE(view_.enabled[V::kCustomExt]);
    ASSERT_TRUE(controller.ok());
    EXPECT_EQ(settings_->getCustomZipFileExt(), u".abc");
    EXPECT_EQ(settings_->getMinZippedEmailReduction(), 2);
}

TEST_F(AttachmentSettingsTest, FirstProfileIsStoredAsTheEmptyNameAndHiddenChecksAreStillStored) {
    settings_->setSettingsProfile(u"no such profile");
    AttachmentSettingsController controller(*settings_, profiles_, true, view_);
    controller.initialize();
    ASSERT_FALSE(view_.profiles.empty());
    EXPECT_EQ(view_.profile, 0);
    for (const auto control : {V::kZipGroup, V::kCheckEnableZip, V::kCheckAskFlatten, V::kMinReduction})
        EXPECT_TRUE(view_.hidden.count(control)) << control;
    EXPECT_FALSE(view_.hidden.count(V::kCheckZip));
    view_.checks[V::kCheckAskFlatten] = !settings_->getAskFlattenEO();
    const bool askFlatten = view_.checks[V::kCheckAskFlatten];
    ASSERT_TRUE(controller.ok());
    EXPECT_EQ(settings_->getSettingsProfile(), u"");
    EXPECT_EQ(settings_->getAskFlattenEO(), askFlatten);
}

TEST_F(AttachmentSettingsTest, QtPageEditsTheSettingsAndTheOpenerSavesAfterOK) {
    FakeDesktopServices services;
    settings_->setOptimizePDF(false);
    PageOutLookAttachment page(*settings_, profiles_, false);
    auto* pdf = static_cast<QCheckBox*>(page.control(V::kCheckPDF));
    auto* size = static_cast<QLineEdit*>(page.control(V::kMinEmailSize));
    EXPECT_FALSE(pdf->isChecked());
    EXPECT_EQ(size->text().toStdU16String(), u"50");
    static_cast<QCheckBox*>(page.control(V::kCheckEnableZip))->click();
    EXPECT_EQ(page.control(V::kMinZippedSize)->isEnabled(), settings_->getEnableZip() ? false : true);
    pdf->setChecked(true);
    size->setText(u""_qs);
    services.taskDialogs->answers.push_back(1);
    page.pressOK(); // refused: the warning goes through the program's message box
    ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
    EXPECT_EQ(services.taskDialogs->shown[0].content, kIgnoreBelow);
    EXPECT_FALSE(settings_->getOptimizePDF());
    size->setText(u"64"_qs);
    page.pressOK();
    EXPECT_TRUE(settings_->getOptimizePDF());
    EXPECT_EQ(settings_->getMinEmailSize(), 64);
    screenshot(page, "email-settings");

    // The opener: OK saves, Cancel does not.
    class Answering : public IAttachmentSettingsPage {
    public:
        int doModal(PPSettings& s, std::shared_ptr<IProfileProvider>, bool hideZip) override {
            hid = hideZip;
            s.setMinEmailSize(123);
            return answer;
        }
        int answer = 0;
        bool hid = true;
    } opener;
    EXPECT_FALSE(showAttachmentSettings(opener));
    EXPECT_NE(PPSettings(SettingsTypeOutlook, profiles_).getMinEmailSize(), 123);
    opener.answer = 1;
    EXPECT_TRUE(showAttachmentSettings(opener));
    EXPECT_FALSE(opener.hid);
    EXPECT_EQ(PPSettings(SettingsTypeOutlook, profiles_).getMinEmailSize(), 123);
}

TEST_F(AttachmentSettingsTest, NoTextIsCutInAnyLanguage) {
    forEachLanguageOf(outlookStrings(), [&](const std::string& code) {
        PageOutLookAttachment page(*settings_, profiles_, false);
        page.show();
        expectTextsFit(page, code, "email-settings");
    });
}

} // namespace
