/*
 * Runs the task dialogs and the error report against fake desktop services, which record each
 * content, parent, help call and opened link and give back scripted answers. A test sets the
 * answers first, shows the dialog, then checks the records by index. The program's string table is
 * installed before each test, so the expected texts are the table's own. Link escaping is also
 * tested directly, without a dialog.
 */
#include <gtest/gtest.h>

#include "HelpPages.h"
#include "services/fakes/FakeDesktopServices.h"
#include "strings/DesktopStringIds.h"
#include "strings/DesktopStringResources.h"
#include "taskdialog/ErrorTaskDlg.h"
#include "taskdialog/TRMTaskDialog.h"
#include "TestSupport.h"
#include "utils/TextConversion.h"

namespace {

// gtest builds a new fixture for each test, so scripted answers do not carry over and the records
// are indexed from 0 each time.
class TaskDialogTest : public ::testing::Test {
protected:
    void SetUp() override { setStringResources(std::make_shared<DesktopStringResources>()); }
    FakeDesktopServices services;
    WindowHandle parent = 0x2a0001;
};

TEST_F(TaskDialogTest, WithoutCustomButtonsShowsOnlyTheCommonButtonsAndNoDetails) {
    const std::vector<TRMTaskDialogButton> none;
    // The -1 leaves the main instruction empty, while the other two ids load their texts.
    TRMTaskDialog dialog(parent, IDS_ERROR_REPORT, -1, IDS_DETAILS, none);
    // No answer is scripted, and the fake then ends the dialog as cancelled.
    EXPECT_EQ(dialog.show(), kDialogCancel);

    const TaskDialogContent& shown = services.taskDialogs->shown.at(0);
    EXPECT_EQ(shown.windowTitle, u"Error Report");
    EXPECT_EQ(shown.mainInstruction, u"");
    EXPECT_EQ(shown.content, u"Details");
    EXPECT_FALSE(shown.commandLinks);
    // The test leaves commonButtons alone, so this checks the default: Cancel and nothing else.
    EXPECT_TRUE(shown.commonButtons.cancel);
    EXPECT_FALSE(shown.commonButtons.ok || shown.commonButtons.yes || shown.commonButtons.no);
    EXPECT_TRUE(shown.allowCancellation);
    EXPECT_TRUE(shown.expandedControlText.empty());
    EXPECT_EQ(services.taskDialogs->parents.at(0), parent);
}

TEST_F(TaskDialogTest, CustomButtonsAreCommandLinksWithTheirOwnOrTheirStringsText) {
    // The first button has no text and takes its string's. The second has its own text, so its id
    // of -1 is never looked up.
    const std::vector<TRMTaskDialogButton> buttons{{IDS_SEND_REPORT, u"", 100}, {-1, u"Keep\nnote", 101}};
    TRMTaskDialog dialog(parent, -1, -1, -1, buttons);
    dialog.expandedInformation = u"detail";
    dialog.allowCancellation = false;
    dialog.verificationText = u"Don't show this again";
    services.taskDialogs->answers = {101};
    // Makes the fake tick the check box, which show() has to hand back in verificationChecked.
    services.taskDialogs->checkVerification = true;
    EXPECT_EQ(dialog.show(), 101);
    EXPECT_TRUE(dialog.verificationChecked);

    const TaskDialogContent& shown = services.taskDialogs->shown.at(0);
    ASSERT_EQ(shown.buttons.size(), 2u);
    EXPECT_EQ(shown.buttons[0].id, 100);
    // Compares the title line only: "Send report" is 11 characters and the line break the 12th.
    EXPECT_EQ(shown.buttons[0].text.substr(0, 12), u"Send report\n");
    EXPECT_EQ(shown.buttons[1].text, u"Keep\nnote");
    EXPECT_TRUE(shown.commandLinks);
    EXPECT_FALSE(shown.allowCancellation);
    EXPECT_EQ(shown.expandedControlText, u"Hide details");
    EXPECT_EQ(shown.collapsedControlText, u"Details");
}

TEST_F(TaskDialogTest, ErrorReportSendsAFullyEscapedMailLinkOnlyWhenAsked) {
    // The fake clicks this link while the dialog runs; it has to be the target that the footer
    // carries.
    services.taskDialogs->linksToClick = {u"Reasons why files may not reduce.html#TroubleShootingTips"};
    ErrorTaskDlg(parent, u"Bad file 50% /a b\nx").show();  // cancelled
    EXPECT_TRUE(services.shell->opened.empty());
    // The troubleshooting link opened help over the dialog's parent while it was open.
    ASSERT_EQ(services.help->calls.size(), 1u);
    EXPECT_TRUE(showsHelpTopic(services.help->calls[0], kHelpTopicTroubleshooting));
    EXPECT_EQ(services.help->calls[0].owner, parent);

    const TaskDialogContent& shown = services.taskDialogs->shown.at(0);
    EXPECT_EQ(shown.windowTitle, u"Error Report");
    EXPECT_EQ(shown.icon, TaskDialogIconError);
    EXPECT_EQ(shown.expandedInformation, u"Bad file 50% /a b\nx");
    EXPECT_EQ(shown.footer, u"<a href=\"Reasons why files may not reduce.html#TroubleShootingTips\">Click here for "
                            u"troubleshooting tips</a>");

    // The cancelled run before this one opened nothing, so the single opened link must come from
    // the answer 100.
    services.taskDialogs->answers = {100};
    ErrorTaskDlg(parent, u"Bad file 50% /a b\nx").show();
    ASSERT_EQ(services.shell->opened.size(), 1u);
    const std::u16string& link = services.shell->opened[0];
    // With position 0, rfind can match only at the start, so the link must begin with this text.
    // The address keeps its "@", while the subject is escaped.
    EXPECT_EQ(link.rfind(u"mailto:support@alderwyn.example?Subject=Error%20report%3a%20Version%209.1.4%20(Linux)%20&body=", 0), 0u);
    // The error's own "%" has to become "%25", or a mail program would read it as the start of an
    // escape.
    EXPECT_NE(link.find(u"%0a%0aError%20message%3a%0aBad%20file%2050%25%20%2fa%20b%0ax"), std::u16string::npos);
    EXPECT_EQ(link.find(u' '), std::u16string::npos);
}

// The report tells of the file by its type and size: none of its paths, their folders or the
// user's home folder reach the mail, while the dialog's details show the error whole.
TEST_F(TaskDialogTest, TheReportCarriesNoPathOfTheUser) {
    // The "~/.cache/t" expected below depends on this home folder.
    const trmtest::ScopedEnv home("HOME", "/home/alice");
    const std::u16string input = u"/home/alice/Board/Q3 layoffs.pptx";
    const std::u16string output = u"/home/alice/Board/Q3 layoffs (Trimora Copy).pptx";
    // Names both listed paths, the folder they share, and a path in the home folder that is not
    // listed, so that each kind of replacement is needed once.
    const std::u16string error = u"Input file: " + input + u"\r\nOutput file: " + output +
                                 u"\r\nCannot write in /home/alice/Board (disk) nor /home/alice/.cache/t";
    services.taskDialogs->answers = {100};
    // The empty third path must be passed over: an empty search text is found at every position.
    ErrorTaskDlg(parent, error, ReportedFile{u".pptx", 123456, {input, output, u""}}).show();
    EXPECT_EQ(services.taskDialogs->shown.at(0).expandedInformation, error);
    ASSERT_EQ(services.shell->opened.size(), 1u);
    const std::u16string& link = services.shell->opened[0];
    // The link is searched in its escaped form, so each probe is a plain word that escaping leaves
    // as it is. "Q3 layoffs" would never be found, even if it leaked, because its space becomes
    // "%20".
    for (const char16_t* hidden : {u"alice", u"Board", u"layoffs"})
        EXPECT_EQ(link.find(hidden), std::u16string::npos) << qvutils::toUTF8(hidden);
    // The folder "/home/alice/Board" also lies in the home folder, yet becomes "<folder>" and not
    // "~/Board", because the listed paths are replaced before the home folder.
    const std::u16string body = u"\n\nFile:\nType: .pptx\nSize: 123456 bytes\n\nError message:\n"
                                u"Input file: <file>\r\nOutput file: <file>\r\n"
                                u"Cannot write in <folder> (disk) nor ~/.cache/t";
    EXPECT_NE(link.find(ErrorTaskDlg::escapeForLink(body)), std::u16string::npos);
}

// With no mail program the user reads one sentence with the reason, never the link.
TEST_F(TaskDialogTest, AReportNoMailProgramTakesIsToldInOneSentence) {
    services.shell->answer = false;
    services.shell->failure = u"no program was found to open it (xdg-open exit status 3)";
    services.taskDialogs->answers = {100};
    ErrorTaskDlg(parent, u"Bad file").show();
    // The first is the report itself, the second the message box about the failed opening; both go
    // through the same host.
    ASSERT_EQ(services.taskDialogs->shown.size(), 2u);
    // The opener's reason has no full stop of its own; the sentence adds it.
    EXPECT_EQ(services.taskDialogs->shown[1].content,
              u"No mail program could be started to send the report: no program was found to open it "
              u"(xdg-open exit status 3).");
    EXPECT_EQ(services.taskDialogs->shown[1].icon, TaskDialogIconError);
    EXPECT_EQ(services.taskDialogs->parents[1], parent);
}

TEST_F(TaskDialogTest, LinkEscapingKeepsOnlyUnreservedCharacters) {
    struct Case {
        std::u16string_view text;
        std::u16string_view escaped;
    };
    // Covers kept punctuation, escaped ASCII, control characters and space, and characters of two,
    // three and four UTF-8 bytes. The surrogate pair must be joined into one character before it
    // is encoded, and a lone surrogate becomes U+FFFD, "%ef%bf%bd", without swallowing the "x"
    // after it. Hex digits are lower case.
    const Case cases[] = {
        {u"a-b.c_d!(x)*", u"a-b.c_d!(x)*"},
        {u"#$%&'+,/:;<=>?[\\]^{|}~\"`@", u"%23%24%25%26%27%2b%2c%2f%3a%3b%3c%3d%3e%3f%5b%5c%5d%5e%7b%7c%7d%7e%22%60%40"},
        {u"\r\n\t ", u"%0d%0a%09%20"},
        {u"é€", u"%c3%a9%e2%82%ac"},
        {u"\U0001F600", u"%f0%9f%98%80"},
        {std::u16string_view(u"\xD800x", 2), u"%ef%bf%bdx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorTaskDlg::escapeForLink(c.text), c.escaped);
}

} // namespace
