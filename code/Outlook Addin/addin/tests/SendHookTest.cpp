// The send hook and the attachment pipeline, against the stand-in desktop program.
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "OutlookAddinFixture.h"
#include "settings/constants/RegistryNames.h"
#include "settings/object/PPSettings.h"
#include "utils/TextConversion.h"

namespace fs = std::filesystem;

namespace {

// Compared whole with the message box's text, so a change of wording in the add-in has to be made
// here too.
const std::u16string kZipFailedRestored =
    u"Trimora encountered a problem when trying to zip your attachments.  Your email and its attachments have been "
    u"returned to their original state and the email has not been sent.\n\nWe apologize for the inconvenience. "
    u"Please report this \"Zip/Outlook\" problem to support@alderwyn.example.";

class SendHookTest : public OutlookAddinFixture {
protected:
    void SetUp() override {
        OutlookAddinFixture::SetUp();
        connect();
    }
    // A compose window with its wrapper (switch on) and three attachments of 30 KB each.
    std::shared_ptr<FolderMail> composed(const std::string& name = "mail") {
        // Each file has its own fill letter, so the bytes of an attachment tell which file they
        // came from.
        auto mail = openMail(name, {file("a.pdf", 30000, 'a'), file("b.docx", 30000, 'b'), file("c.jpg", 30000, 'c')});
        outlook_->tick();
        return mail;
    }
    void standIn(int exitStatus, const char* truncate = nullptr) {
        // Qualified because this overload hides the fixture's function of the same name. The
        // settings travel in the environment, where they stay until changed: leaving out truncate
        // does not clear an earlier value.
        setUserExePath(OutlookAddinFixture::standIn());
        ::setenv("TRM_STANDIN_EXIT", std::to_string(exitStatus).c_str(), 1);
        if (truncate)
            ::setenv("TRM_STANDIN_TRUNCATE", truncate, 1);
    }
    static void enableZip(bool on) {
        PPSettings settings(SettingsTypeOutlook, nullptr);
        settings.setEnableZip(on);
        settings.save();
    }
    static std::vector<std::string> args(const Record& record) {
        // Drops the program's own path, so index 0 is the first real argument. The record must
        // hold at least that path.
        return std::vector<std::string>(record.args.begin() + 1, record.args.end());
    }
    static std::vector<std::string> names(FolderMail& mail) {
        std::vector<std::string> result;
        for (const auto& a : mail.attachmentList())
            result.push_back(qvutils::toUTF8(a.fileName));
        return result;
    }
    // Nothing of a run is left in the temporary folder.
    void expectNothingLeft() { EXPECT_EQ(tempFiles(), std::vector<std::string>{}); }
};

TEST_F(SendHookTest, SmallerFilesReplaceTheirAttachmentsAndTheMailIsTagged) {
    enableZip(false);
    const auto mail = composed();
    standIn(0, "1000");
    EXPECT_FALSE(outlook_->send(mail));
    const auto record = waitForRecord();
    ASSERT_TRUE(record);
    ASSERT_EQ(args(*record).size(), 3u);
    // The first window a test opens is 0x100, and its handle is passed as sixteen hex digits.
    EXPECT_EQ(args(*record)[0], "/hwnd=0000000000000100");
    EXPECT_EQ(args(*record)[1], "/outlook");
    const auto lines = listLines(*record->list);
    // One head line, three paths and the end mark. With zipping off the head is NOCOMPRESSION;
    // with zipping on, the path for the zip stands there instead.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "NOCOMPRESSION");
    EXPECT_EQ(lines[4], "ENDINPUT");
    for (std::size_t i = 1; i <= 3; ++i) // each in a private subfolder of the run
        EXPECT_EQ(fs::path(lines[i]).parent_path().parent_path().parent_path(), tempFolder()) << lines[i];
    // a.pdf shrinks to 1000 bytes while b.docx keeps its 30000, so a result goes back only into
    // the attachment it belongs to.
    EXPECT_EQ(mail->bytesOf(0), std::string(1000, 'a'));
    EXPECT_EQ(mail->bytesOf(1), std::string(30000, 'b'));
    EXPECT_EQ(names(*mail), (std::vector<std::string>{"a.pdf", "b.docx", "c.jpg"}));
    EXPECT_TRUE(tagged(*mail));
    EXPECT_EQ(mail->saves, 1); // saved before the run
    // The order counts: the compose window is locked for the wait and unlocked after it, once
    // each.
    EXPECT_EQ(outlook_->enabledWindows, (std::vector<std::pair<HostWindow, bool>>{{0x100, false}, {0x100, true}}));
    EXPECT_EQ(addin_->wrapperOf(0x100), nullptr); // the window goes with the mail
    expectNothingLeft();

    // A tagged mail goes as it is, without a second hand-over.
    const auto again = std::make_shared<FolderMail>(root() / "mails" / "mail");
    // Wired up by hand, because this is a second object on the first mail's folder and the tag has
    // to come from there. Its handle differs from the first window's.
    again->inspector = std::make_shared<FolderInspector>(0x1FF, again);
    outlook_->inspectors.push_back(again->inspector);
    outlook_->tick();
    // Checks that the wrapper exists and is switched on, so that only the tag can be what holds
    // back the hand-over.
    ASSERT_TRUE(addin_->wrapperOf(0x1FF) && addin_->wrapperOf(0x1FF)->getSwitch());
    EXPECT_FALSE(outlook_->send(again));
    // The first launch used record1, so a second one would show up as record2.
    EXPECT_FALSE(fs::exists(root() / "record2"));
}

TEST_F(SendHookTest, ExitCodesDecideTheSendAndTheTag) {
    struct Case {
        const char* name;
        int status;
        const char* signal;
        bool cancelled;
    };
    // A process status keeps only the low eight bits of an exit code: 1001 - 3 * 256 = 233 and
    // 1002 - 3 * 256 = 234. Of these endings only the first stops the send.
    const Case cases[] = {
        {"cancelled (1001)", 233, nullptr, true},
        {"send originals (1002)", 234, nullptr, false},
        {"another code", 7, nullptr, false},
        {"killed", 0, "9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mail = composed(c.name);
        // Read before the send, because the window goes with a mail that is sent.
        const HostWindow window = mail->inspector->window();
        // Asks for results of 10 bytes, so taking files back in spite of the exit status would
        // show in the size check below.
        standIn(c.status, "10");
        // Set for this one send and cleared right after it, or the following cases would be killed
        // as well.
        if (c.signal)
            ::setenv("TRM_STANDIN_SIGNAL", c.signal, 1);
        EXPECT_EQ(outlook_->send(mail), c.cancelled);
        ::unsetenv("TRM_STANDIN_SIGNAL");
        EXPECT_EQ(mail->bytesOf(0), std::string(30000, 'a'));
        EXPECT_FALSE(tagged(*mail));
        // A cancelled send keeps the window and its switch for the next try.
        EXPECT_EQ(addin_->wrapperOf(window) != nullptr, c.cancelled);
        expectNothingLeft();
    }
}

TEST_F(SendHookTest, SwitchThresholdAndMissingProgramLeaveTheMailAlone) {
    standIn(0, "10");
    setOutlookValue(regValueMinEmailSize, 50);
    // 51,199 bytes are 49 KB: too small. 51,200 are 50 KB: handed over.
    auto small = openMail("small", {file("s.pdf", 51199)});
    outlook_->tick();
    outlook_->send(small);
    EXPECT_FALSE(tagged(*small));
    // A launch for the small mail would have been the first and left its mark here.
    EXPECT_FALSE(fs::exists(root() / "record1" / "done"));
    auto enough = openMail("enough", {file("e.pdf", 51200)});
    outlook_->tick();
    outlook_->send(enough);
    EXPECT_TRUE(tagged(*enough));

    // Switched off, or no wrapper: nothing.
    auto off = composed("off");
    // Possible only after the tick in composed(), as the wrapper does not exist before it.
    addin_->wrapperOf(off->inspector->window())->setSwitch(false);
    outlook_->send(off);
    // No tick follows, so the window has no wrapper. At 60,000 bytes, or 58 KB, the mail is above
    // the threshold of 50, which leaves the missing wrapper as the reason.
    auto unseen = openMail("unseen", {file("u.pdf", 60000)});
    outlook_->send(unseen);
    EXPECT_FALSE(tagged(*off) || tagged(*unseen));

    // An empty "EXEPath": no launch, no message, nothing left.
    setUserExePath("");
    auto noProgram = composed("noprogram");
    EXPECT_FALSE(outlook_->send(noProgram));
    EXPECT_FALSE(tagged(*noProgram));
    EXPECT_TRUE(boxes_.shown.empty());
    expectNothingLeft();
}

TEST_F(SendHookTest, HostileAndRepeatedNamesStayInTheirOwnFolders) {
    const auto mail = openMail("names", {});
    // The file on disk has a plain name and the attachment gets the difficult one, so only the
    // add-in's own naming is tested.
    mail->attach(file("one", 20000, '1'), u"../../escape\n.pdf");
    mail->attach(file("two", 20000, '2'), u"same.pdf");
    mail->attach(file("three", 20000, '3'), u"same.pdf");
    mail->attach(file("four", 20000, '4'), u"noextension");
    mail->attach(file("five", 20000, '5'), u"inline.png", 0, outlook::ATT_MHTML_REF);
    outlook_->tick();
    standIn(0);
    outlook_->send(mail);
    const auto record = waitForRecord();
    ASSERT_TRUE(record);
    const auto lines = listLines(*record->list);
    ASSERT_EQ(lines.size(), 5u) << "three files handed over";
    // The folders are cut off and the line break becomes an underscore. The list holds one path to
    // a line, so a line break in a name would split its entry in two.
    EXPECT_EQ(fs::path(lines[1]).filename(), "escape_.pdf");
    EXPECT_EQ(fs::path(lines[2]).filename(), "same.pdf");
    EXPECT_EQ(fs::path(lines[3]).filename(), "same.pdf");
    // Both copies keep the name same.pdf, since each has a subfolder to itself and cannot
    // overwrite the other.
    EXPECT_NE(lines[2], lines[3]);
    EXPECT_EQ(names(*mail)[0], "../../escape\n.pdf"); // the names in the mail do not change
    EXPECT_FALSE(fs::exists(root() / "escape\n.pdf"));
    expectNothingLeft();
}

TEST_F(SendHookTest, ZippedAnswerReplacesTheZippedAttachmentsByTheZip) {
    enableZip(true);
    const auto mail = composed();
    standIn(235, "2000");
    ::setenv("TRM_STANDIN_ZIP", "1", 1);
    ::setenv("TRM_STANDIN_UNZIPPED", "1", 1); // c.jpg stays out of the zip
    EXPECT_FALSE(outlook_->send(mail));
    const auto record = waitForRecord();
    ASSERT_TRUE(record);
    const auto lines = listLines(*record->list);
    EXPECT_EQ(fs::path(lines[0]).filename(), "a.zip");
    // The zip is expected in the private folder of the first attachment's copy, so it is cleared
    // away with the run.
    EXPECT_EQ(fs::path(lines[0]).parent_path(), fs::path(lines[1]).parent_path());
    // a.pdf and b.docx are removed and the zip is added after what remains, which puts it behind
    // c.jpg.
    EXPECT_EQ(names(*mail), (std::vector<std::string>{"c.jpg", "a.zip"}));
    EXPECT_EQ(mail->bytesOf(1), "zip of the attachments");
    EXPECT_TRUE(tagged(*mail));
    expectNothingLeft();

    // Every file left out of the zip: nothing removed, no zip.
    const auto all = composed("all");
    standIn(235);
    ::setenv("TRM_STANDIN_UNZIPPED", "3", 1);
    outlook_->send(all);
    EXPECT_EQ(names(*all), (std::vector<std::string>{"a.pdf", "b.docx", "c.jpg"}));
    // Finding nothing to swap is no failure: the mail counts as handled and gets its tag.
    EXPECT_TRUE(tagged(*all));

    // An attachment placed inside the body turns zipping off for the whole mail.
    const auto placed = openMail("placed", {file("p.pdf", 60000)});
    // A position above 0 puts q.pdf inside the body. The other file is an ordinary one, yet it is
    // not zipped either.
    placed->attach(file("q.pdf", 60000), u"q.pdf", 3);
    outlook_->tick();
    standIn(0);
    outlook_->send(placed);
    const auto placedRecord = waitForRecord();
    ASSERT_TRUE(placedRecord);
    EXPECT_EQ(listLines(*placedRecord->list)[0], "NOCOMPRESSION");
}

TEST_F(SendHookTest, ZipThatCannotGoInLeavesTheMailAsItWasAndUntagged) {
    enableZip(true);
    struct Case {
        const char* name;
        std::set<int> failingRemoves;
        bool failAdd;
        bool cancelled;  // the user is told and sends again
        bool tag;
    };
    // When the first removal fails nothing has changed yet, so the mail goes out with its
    // originals and is tagged. In the other two cases attachments are already gone: they have to
    // be put back, the user is told and the send is cancelled.
    const Case cases[] = {
        {"second removal fails", {2}, false, true, false},
        {"the zip cannot be added", {}, true, true, false},
        {"first removal fails", {1}, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes collect over the whole test, and each case counts only its own.
        boxes_.shown.clear();
        const auto mail = composed(c.name);
        mail->failingRemoves = c.failingRemoves;
        mail->failAdd = c.failAdd;
        standIn(235);
        ::setenv("TRM_STANDIN_ZIP", "1", 1);
        EXPECT_EQ(outlook_->send(mail), c.cancelled);
        auto attachments = names(*mail);
        // Sorted because an attachment put back is added after the remaining ones, so the order
        // may differ from before.
        std::sort(attachments.begin(), attachments.end());
        EXPECT_EQ(attachments, (std::vector<std::string>{"a.pdf", "b.docx", "c.jpg"}));
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(mail->bytesOf(i).size(), 30000u);
        EXPECT_EQ(tagged(*mail), c.tag);
        ASSERT_EQ(boxes_.shown.size(), c.cancelled ? 1u : 0u);
        if (c.cancelled) {
            EXPECT_EQ(boxes_.shown[0].text, kZipFailedRestored);
            EXPECT_EQ(boxes_.shown[0].caption, u"Trimora");
            // The window keeps its wrapper, so the next try goes through the hook again.
            EXPECT_NE(addin_->wrapperOf(mail->inspector->window()), nullptr);
        }
        expectNothingLeft();
    }
}

TEST_F(SendHookTest, SelectedMailIsOptimizedWithoutThresholdOrZip) {
    enableZip(true);
    setOutlookValue(regValueMinEmailSize, 5000);
    // 3000 bytes is far below the threshold of 5000 KB, and without a tick the window has no
    // wrapper. This path needs neither.
    const auto mail = openMail("selected", {file("r.pdf", 3000, 'r')});
    outlook_->selection = {mail};
    standIn(0, "100");
    addin_->OptimizeSelectionClicked();
    const auto record = waitForRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(args(*record)[0], "/hwnd=0000000000000500"); // the explorer's window
    EXPECT_EQ(args(*record)[1], "/outlookEnhancedIntegration");
    EXPECT_EQ(listLines(*record->list)[0], "NOCOMPRESSION");
    EXPECT_EQ(mail->bytesOf(0), std::string(100, 'r'));
    EXPECT_TRUE(tagged(*mail));
    EXPECT_EQ(mail->saves, 1);
    expectNothingLeft();
}

TEST_F(SendHookTest, SecondSendDuringTheWaitIsRefused) {
    const auto first = composed("first");
    const auto second = composed("second");
    // The 300 ms sleep set below keeps the first run going long enough for the wait to pump
    // messages.
    standIn(0, "10");
    ::setenv("TRM_STANDIN_SLEEP_MS", "300", 1);
    std::optional<bool> secondCancelled;
    // Runs in each pump round of the first send's wait. The value is set only once the inner send
    // returns, so the guard holds because a refused send comes back without pumping.
    outlook_->onPump = [&] {
        if (!secondCancelled) {
            secondCancelled = outlook_->send(second);
            addin_->OptimizeSelectionClicked(); // nothing selected, and refused anyway
        }
    };
    EXPECT_FALSE(outlook_->send(first));
    // Stays empty if the wait never pumped, so it is checked before it is read.
    ASSERT_TRUE(secondCancelled);
    EXPECT_TRUE(*secondCancelled);
    EXPECT_TRUE(tagged(*first));
    EXPECT_FALSE(tagged(*second));
    // Refused means cancelled, not lost: the second mail keeps its wrapper and can be sent later.
    EXPECT_NE(addin_->wrapperOf(second->inspector->window()), nullptr);
    EXPECT_GT(outlook_->pumps, 0);
}

} // namespace
