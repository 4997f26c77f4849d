/*
 * Opens the program's dialogs modally and checks what they show, what they return and what they
 * leave behind. Each such test queues a step with whenModal and then makes the blocking call; the
 * step inspects the window and has to end it, by a button, a key, reject or
 * OpenModalWindows::closeAll, before the call returns and the results can be checked. The
 * fixture's fake services record help and shell calls, which the tests read afterwards. The link
 * text and picture tests need no window.
 */
#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include "HelpPages.h"
#include "modal/OpenModalWindows.h"
#include "services/fakes/FakeDesktopServices.h"
#include "strings/DesktopStringIds.h"
#include "strings/DesktopStringResources.h"
#include "taskdialog/ErrorTaskDlg.h"
#include "taskdialog/TRMMessageBox.h"
#include "taskdialog/TRMTaskDialog.h"
#include "TestSupport.h"
#include "QtTaskDialogs.h"
#include "WidgetTestSupport.h"
#include "ui/PremultipliedPng.h"
#include "ui/about/CAboutDlg.h"
#include "ui/dialogs/CRMAwarePropertySheet.h"
#include "ui/dialogs/ModernFileDialog.h"
#include "utils/TextConversion.h"

namespace {

class Widgets : public ::testing::Test {
protected:
    // Constructed before SetUp runs; useQtTaskDialogs then takes the current services, replaces
    // their task dialog host and sets them again.
    FakeDesktopServices services;
    void SetUp() override {
        useQtTaskDialogs();
    }
};

// Covers the conversion from the task dialogs' link markup to the HTML that Qt shows: text outside
// links is escaped, a line feed becomes a br, and tag and attribute names come out in lower case.
TEST(LinkText, LinksStayAndEverythingElseIsShownAsWritten) {
    EXPECT_EQ(linkTextToHtml(u"a < b & c\n<A HREF=\"x.html#y\">What's the risk?</A>"),
              u"a &lt; b &amp; c<br><a href=\"x.html#y\">What's the risk?</a>"_qs);
    // A link without a target gets an empty href, so it is still a link. The b tag is no link and
    // is escaped.
    EXPECT_EQ(linkTextToHtml(u"<a>View</a> <b>"), u"<a href=\"\">View</a> &lt;b&gt;"_qs);
}

// The step walks the report in a fixed order, details first, then the footer's link, then the send
// button, because the last click ends the dialog.
TEST_F(Widgets, ErrorReportShowsDetailsOnDemandAndSendsFromItsCommandLink) {
    whenModal([](QWidget& window) {
        screenshot(window, "error-report");
        auto* expander = window.findChild<QToolButton*>();
        ASSERT_NE(expander, nullptr);
        EXPECT_EQ(expander->text(), u"Details"_qs);
        EXPECT_NE(findTextView(window, u"so that we can continue to improve Trimora. This report"_qs), nullptr);
        // The details are found by their text although they are still hidden, since the search
        // does not look at visibility.
        auto* details = findTextView(window, u"Line 1\nLine 2"_qs);
        ASSERT_NE(details, nullptr);
        EXPECT_FALSE(details->isVisible());
        expander->click();
        EXPECT_TRUE(details->isVisible());
        EXPECT_EQ(expander->text(), u"Hide details"_qs);
        screenshot(window, "error-report-details");
        // The footer's link opens help while the dialog stays.
        auto* footer = qobject_cast<QTextBrowser*>(findTextView(window, u"troubleshooting"_qs));
        ASSERT_NE(footer, nullptr);
        // Emitting the signal stands for a click on the link, so the test needs no mouse position
        // within the text.
        emit footer->anchorClicked(QUrl(u"Reasons why files may not reduce.html#TroubleShootingTips"_qs));
        auto* send = window.findChild<QCommandLinkButton*>();
        ASSERT_NE(send, nullptr);
        EXPECT_EQ(send->text(), u"Send report"_qs);
        send->click();
    });
    // Returns once the send button has been clicked; the recorded calls are checked after that.
    ErrorTaskDlg(WindowHandle(), u"Line 1\nLine 2").show();
    ASSERT_EQ(services.help->calls.size(), 1u);
    EXPECT_TRUE(showsHelpTopic(services.help->calls[0], kHelpTopicTroubleshooting));
    ASSERT_EQ(services.shell->opened.size(), 1u);
    // rfind with start position 0 can match only at the beginning, so the result 0 means that the
    // opened address starts with mailto:.
    EXPECT_EQ(services.shell->opened[0].rfind(u"mailto:", 0), 0u);
    // A closed dialog must have left the list, or the end of the session would try to close a
    // window that is gone.
    EXPECT_TRUE(OpenModalWindows::list().empty());
}

// Every text of the report stays whole however long the error: the window grows as the details
// open and shrinks again as they close.
TEST_F(Widgets, ErrorReportGrowsToShowItsDetailsWhole) {
    // Thirteen lines in the end, each record line long enough to need wrapping in a narrow window,
    // so the details' height depends on their width.
    std::u16string error = u"Exception: bad record";
    for (int line = 0; line < 12; ++line)
        error += u"\n  at a frame of the walk over the drawing records of the document, record " + qvutils::fromUTF8(std::to_string(line));
    whenModal([](QWidget& window) {
        // Events are processed first so that layout changes from the last click have taken effect
        // before anything is measured.
        auto wholeTexts = [&window] {
            QApplication::processEvents();
            for (QWidget* child : window.findChildren<QWidget*>()) {
                if (!child->isVisible() || !(qobject_cast<QLabel*>(child) || qobject_cast<QTextEdit*>(child) ||
                                             qobject_cast<QCommandLinkButton*>(child)))
                    continue;
                // Wrapped text needs a height that depends on its present width; other widgets are
                // held to their minimum size hint.
                const int needed = child->hasHeightForWidth() ? child->heightForWidth(child->width())
                                                              : child->minimumSizeHint().height();
                EXPECT_GE(child->height(), needed) << child->metaObject()->className();
                // The child's bottom edge is converted to window coordinates, because a nested
                // child may have its full height and still be cut off by the window.
                EXPECT_LE(child->mapTo(&window, QPoint(0, child->height())).y(), window.height());
            }
        };
        // The closed height is the measure for both directions: opening must exceed it, and
        // closing must come back to it or below.
        const int closed = window.height();
        wholeTexts();
        window.findChild<QToolButton*>()->click();
        wholeTexts();
        EXPECT_GT(window.height(), closed);
        screenshot(window, "error-report-long-details");
        window.findChild<QToolButton*>()->click();
        wholeTexts();
        EXPECT_LE(window.height(), closed);
        // Nothing else in the step answers the dialog, so without this the show call below would
        // not return.
        static_cast<QDialog&>(window).reject();
    });
    ErrorTaskDlg(WindowHandle(), error).show();
}

// Where no foreign window can be held (offscreen, Wayland) an owner of another program is passed
// over: the dialog shows without one and answers as ever.
TEST_F(Widgets, AnOwnerOfAnotherProgramIsPassedOverWhereThePlatformHoldsNone) {
    const std::vector<TRMTaskDialogButton> none;
    // The owner's handle is a number that belongs to no window of this program.
    TRMTaskDialog dialog(WindowHandle(0x5a00007), IDS_ERROR_REPORT, IDS_ERROR_REPORT_INSTRUCTION, -1, none);
    dialog.commonButtons = {.ok = true, .cancel = false};
    whenModal([](QWidget& window) {
        ASSERT_NE(window.windowHandle(), nullptr);
        EXPECT_EQ(window.windowHandle()->transientParent(), nullptr);
        // With OK as the only button, Return must give kDialogOK, which shows that the dialog
        // still answers without its owner.
        pressKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.show(), kDialogOK);
}

// Three separate rules in one dialog: Esc leaves it open, its buttons are just those asked for,
// and the check box is reported back after it closes.
TEST_F(Widgets, TaskDialogWithoutCancellationIgnoresEscapeAndReportsItsCheckBox) {
    const std::vector<TRMTaskDialogButton> none;
    TRMTaskDialog dialog(WindowHandle(), IDS_ERROR_REPORT, IDS_ERROR_REPORT_INSTRUCTION, IDS_ERROR_REPORT_CONTENT, none);
    dialog.allowCancellation = false;
    dialog.commonButtons = {.ok = true, .cancel = false, .yes = true, .no = true};
    dialog.mainIcon = TaskDialogIconWarning;
    dialog.verificationText = u"Don't show this again";
    whenModal([](QWidget& window) {
        screenshot(window, "task-dialog");
        // The custom button list is empty, so no command link may appear, although the same
        // strings are used as in the error report.
        EXPECT_EQ(findByText<QCommandLinkButton>(window, u"Send report"_qs), nullptr);
        static_cast<QDialog&>(window).reject();  // Esc
        EXPECT_TRUE(window.isVisible());
        window.findChild<QCheckBox*>()->setChecked(true);
        auto* box = window.findChild<QDialogButtonBox*>();
        // OK, Yes and No; Cancel was switched off.
        EXPECT_EQ(box->buttons().size(), 3);
        box->button(QDialogButtonBox::No)->click();
    });
    EXPECT_EQ(dialog.show(), kDialogNo);
    // The dialog object takes over the box's state, so it can be read after the window has closed.
    EXPECT_TRUE(dialog.verificationChecked);
}

// Enter and Escape pressed on the shown window, as the user presses them.
TEST_F(Widgets, EnterAnswersTheDefaultButtonAndEscapeTheCancelInEveryKindOfDialog) {
    const std::vector<TRMTaskDialogButton> none;
    const std::vector<TRMTaskDialogButton> links{{-1, u"Replace\nthe files in destination", 180},
                                                 {-1, u"Skip these files", 181},
                                                 {-1, u"Keep both", 182}};
    // Returns a function that builds a new dialog at each call, so no key press starts from a
    // dialog that was already answered. The button list is captured by reference and must outlive
    // the cases, as none and links do; the other two are parameters and are copied.
    auto taskDialog = [&](const std::vector<TRMTaskDialogButton>& buttons, TaskDialogCommonButtons common, int defaultButton) {
        return [&buttons, common, defaultButton] {
            TRMTaskDialog dialog(WindowHandle(), IDS_ERROR_REPORT, IDS_ERROR_REPORT_INSTRUCTION, IDS_ERROR_REPORT_CONTENT, buttons);
            dialog.footer = u"<a href=\"Save Profile.html#ReplaceOriginalRisk\">What's the risk?</a>";
            dialog.mainIcon = TaskDialogIconWarning;
            dialog.commonButtons = common;
            dialog.defaultButton = defaultButton;
            dialog.verificationText = u"Don't show this again";
            return dialog.show();
        };
    };
    // The same for message boxes. Both values are copied, since they end with this call.
    auto messageBox = [](TaskDialogCommonButtons buttons, int defaultButton) {
        return [buttons, defaultButton] { return showMessageBox(WindowHandle(), u"Go on?", TaskDialogIconQuestion, buttons, defaultButton); };
    };
    // The enter column is the result expected for Return and Enter. The last case names no default
    // (0), and its single OK button must still answer.
    const struct {
        const char* name;
        std::function<int()> show;
        int enter;
    } cases[] = {
        {"task dialog, Yes and No, No the default", taskDialog(none, {.cancel = false, .yes = true, .no = true}, kDialogNo), kDialogNo},
        {"task dialog, Yes and No, Yes the default", taskDialog(none, {.cancel = false, .yes = true, .no = true}, kDialogYes), kDialogYes},
        {"task dialog, OK and Cancel, Cancel the default", taskDialog(none, {.ok = true, .cancel = true}, kDialogCancel), kDialogCancel},
        {"command links, the second the default", taskDialog(links, {.cancel = true}, 181), 181},
        {"command links, the last the default", taskDialog(links, {.cancel = true}, 182), 182},
        {"message box, Yes and No, No the default", messageBox({.cancel = false, .yes = true, .no = true}, kDialogNo), kDialogNo},
        {"message box, Yes, No and Cancel, Yes the default", messageBox({.cancel = true, .yes = true, .no = true}, kDialogYes), kDialogYes},
        {"message box, OK", messageBox({.ok = true, .cancel = false}, 0), kDialogOK},
    };
    for (const auto& c : cases) {
        // Qt reports the main Return key and the keypad's Enter as different keys, so both are
        // tried.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            // Adds the case and the key to failure messages, which would otherwise all point at
            // the same lines.
            SCOPED_TRACE(std::string(c.name) + (key == Qt::Key_Escape ? ", Escape" : ", Enter"));
            // Proves that the step ran: a dialog that never opened could otherwise return the
            // expected value unnoticed.
            bool pressed = false;
            whenModal([&](QWidget& window) {
                screenshot(window, "task-dialog-keys");
                pressKey(window, key);
                pressed = true;
                // A key that answers nothing leaves the dialog open: close it so the test goes on.
                if (window.isVisible())
                    static_cast<QDialog&>(window).done(-1);
            });
            // For the second command link as the default, Return and Enter expect 181 and Escape
            // expects kDialogCancel. The fallback -1 matches neither, so an unanswered key fails
            // here.
            EXPECT_EQ(c.show(), key == Qt::Key_Escape ? kDialogCancel : c.enter);
            EXPECT_TRUE(pressed);
        }
    }
}

TEST_F(Widgets, AboutShowsTitleAndVersionLargeAndOpensLegalNotices) {
    CAboutDlg about(nullptr);
    whenModal([&](QWidget& window) {
        // The modal window is the dialog object itself, not a wrapper around it.
        EXPECT_EQ(&window, &about);
        screenshot(window, "about");
        EXPECT_EQ(OpenModalWindows::list(), std::vector<IRMAware*>{&about});
        emit about.legalNoticesLink()->linkActivated(u"#"_qs);
        // Closes the dialog from inside its own modal loop; DoModal then reports it as cancelled.
        OpenModalWindows::closeAll();  // the end of the session
    });
    EXPECT_EQ(about.DoModal(), kDialogCancel);
    // The labels can still be read because the dialog is a local object that outlives its modal
    // loop.
    EXPECT_EQ(about.titleLabel()->text(), u"Trimora Desktop 9"_qs);
    EXPECT_EQ(about.versionLabel()->text(), u"Version 9.1.4 (Linux)"_qs);
    // Sizes are compared with the dialog's own font, so the test holds for any system font: at 10
    // points the title must be above 20 and the version above 14.
    EXPECT_GT(about.titleLabel()->font().pointSizeF(), 2 * about.font().pointSizeF());
    EXPECT_GT(about.versionLabel()->font().pointSizeF(), 1.4 * about.font().pointSizeF());
    ASSERT_EQ(services.help->calls.size(), 1u);
    EXPECT_TRUE(showsHelpTopic(services.help->calls[0], kHelpTopicLegalNotices));
    EXPECT_TRUE(OpenModalWindows::list().empty());
}

// File types come as description and pattern pairs separated by bars, and a list that does not
// pair up is refused as a whole.
TEST_F(Widgets, FileDialogTakesFileTypesAndClosesWhenTheSessionEnds) {
    ModernFileDialog dialog(FileDialogKind::Save);
    // Three pieces make one pair and a description without its pattern, so the call must fail.
    EXPECT_FALSE(dialog.setFileTypes(u"CSV (Comma delimited)|*.csv|Orphan"));
    // The refused list must leave no trace, not even its complete first pair. Either an untouched
    // default filter or an empty list is accepted.
    EXPECT_TRUE(dialog.dialog().nameFilters() == QStringList{u"All Files (*)"_qs} || dialog.dialog().nameFilters().isEmpty());
    EXPECT_TRUE(dialog.setFileTypes(u"CSV (Comma delimited)|*.csv|Pictures|*.jpg;*.png"));
    // Each pattern goes into parentheses after its description, and the semicolon between patterns
    // becomes the space that Qt's filters use.
    EXPECT_EQ(dialog.dialog().nameFilters(),
              (QStringList{u"CSV (Comma delimited) (*.csv)"_qs, u"Pictures (*.jpg *.png)"_qs}));
    EXPECT_FALSE(dialog.setFolder(u"/nonexistent/folder"));
    EXPECT_TRUE(dialog.setFolder(u"/tmp"));
    // Makes Qt show its own dialog widget, which can be found as the active modal widget and
    // closed like the other windows.
    dialog.dialog().setOption(QFileDialog::DontUseNativeDialog);
    whenModal([](QWidget&) { OpenModalWindows::closeAll(); });
    // Closing at the end of the session counts as no choice: show gives false and no path is kept.
    EXPECT_FALSE(dialog.show(WindowHandle()));
    EXPECT_TRUE(dialog.getPaths().empty());
    EXPECT_TRUE(OpenModalWindows::list().empty());
}

// A wizard whose pages and buttons are logged.
class LoggingWizard : public CRMAwarePropertySheet {
public:
    // The final 1 is the index of the page it starts on, so the second of the three pages opens
    // first.
    LoggingWizard() : CRMAwarePropertySheet(IDS_ERROR_REPORT, true, nullptr, 1) {
        for (const char* title : {"first", "second", "third"})
            addPage(new QLabel(QString::fromUtf8(title)), QString::fromUtf8(title));
        setWizardMode(true);
    }
    std::vector<std::string> log;

protected:
    // Runs when a page becomes active and sets the buttons for it: pages 0 and 1 offer Back and
    // Next, page 2 offers Back and Finish.
    void onSetActive(int index) override {
        log.push_back("active " + std::to_string(index));
        setWizardButtons(index == 2 ? WizardBack | WizardFinish : WizardBack | WizardNext);
    }
    void onCancel() override { log.push_back("cancel"); }
};

// Uses one wizard for two modal runs, the first finished with its button and the second closed by
// the end of the session.
TEST_F(Widgets, WizardStartsOnItsPageWalksToFinishAndCancelsWhenTheSessionEnds) {
    LoggingWizard wizard;
    whenModal([&](QWidget&) {
        EXPECT_EQ(wizard.activeIndex(), 1);
        pressKey(wizard, Qt::Key_Tab, Qt::ControlModifier);  // a wizard's pages follow its buttons only
        EXPECT_EQ(wizard.activeIndex(), 1);
        EXPECT_FALSE(wizard.okButton()->isVisible());
        // Goes from page 1 to page 2, the last, where onSetActive exchanges Next for Finish.
        wizard.nextButton()->click();
        EXPECT_TRUE(wizard.finishButton()->isVisible());
        EXPECT_FALSE(wizard.nextButton()->isVisible());
        wizard.finishButton()->click();
    });
    EXPECT_EQ(wizard.DoModal(), kDialogOK);
    // There is no entry for page 0, as the wizard never showed it, and none for Ctrl+Tab, which
    // must not change the page. Finishing logs no cancel.
    EXPECT_EQ(wizard.log, (std::vector<std::string>{"active 1", "active 2"}));
    EXPECT_EQ(wizard.windowTitle(), u"Error Report"_qs);

    whenModal([](QWidget&) { OpenModalWindows::closeAll(); });
    EXPECT_EQ(wizard.DoModal(), kDialogCancel);
    // Only the last entry is compared, because the log still holds the first run's entries.
    EXPECT_EQ(wizard.log.back(), "cancel");
    EXPECT_TRUE(OpenModalWindows::list().empty());
}

TEST(PremultipliedPng, ColoursAreMultipliedByAlphaAndBadPicturesGiveNone) {
    trmtest::TempDir dir;
    const QString path = QString::fromStdString((dir / "bar.png").string());
    // The source format keeps colours unmultiplied. The three pixels are opaque, about half
    // transparent and fully transparent.
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(200, 100, 3, 255));
    picture.setPixel(1, 0, qRgba(200, 100, 3, 128));
    picture.setPixel(2, 0, qRgba(255, 255, 255, 0));
    ASSERT_TRUE(picture.save(path, "PNG"));

    const QImage loaded = loadPremultipliedPng(path);
    // Checked before the row is read, since the cast below relies on 32-bit pixels.
    ASSERT_EQ(loaded.format(), QImage::Format_ARGB32_Premultiplied);
    // Reads the stored values directly, because QImage::pixel would convert premultiplied colours
    // back.
    const auto* row = reinterpret_cast<const QRgb*>(loaded.constScanLine(0));
    EXPECT_EQ(row[0], qRgba(200, 100, 3, 255));
    // Adding 127 before dividing by 255 rounds to the nearest value. The colour 200, 100, 3 at
    // alpha 128 becomes 100, 50, 2; for the 3, 384 / 255 is about 1.5, which plain integer
    // division would cut to 1.
    EXPECT_EQ(row[1], qRgba((200 * 128 + 127) / 255, (100 * 128 + 127) / 255, (3 * 128 + 127) / 255, 128));
    // With alpha 0 even white must become zero in every channel.
    EXPECT_EQ(row[2], qRgba(0, 0, 0, 0));

    // Starts like a PNG but holds no picture. It must give a null image, just as a file that does
    // not exist does.
    trmtest::writeFile(dir / "broken.png", "\x89PNG not really");
    EXPECT_TRUE(loadPremultipliedPng(QString::fromStdString((dir / "broken.png").string())).isNull());
    EXPECT_TRUE(loadPremultipliedPng(u"/nonexistent.png"_qs).isNull());
}

} // namespace
