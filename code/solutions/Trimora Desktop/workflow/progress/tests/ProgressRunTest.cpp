// Whole progress runs over real files: the dialog's steps, the controller's workers, cancelling at
// every step, zipping and the end of each launch mode, with the window and the mail program faked.
#include <gtest/gtest.h>

#include <sys/acl.h>
#include <sys/stat.h>

#include "FakeProgressView.h"
#include "FifoWatchdog.h"
#include "FakeWorkflowWindows.h"
#include "HelpPages.h"
#include "OptimizerFixtures.h"
#include "PictureDocuments.h"
#include "WorkflowFixture.h"
#include "platform/os/FaultInjection.h"
#include "services/fakes/FakeDesktopServices.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/TRMUserSettingsProfile.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"
#include "workflow/filelist/ListFile.h"
#include "workflow/progress/ProgressDlgController.h"
#include "workflow/run/CTRMWorkflow.h"

namespace {

// The run's windows: the progress run is the real dialog and controller over a fake window.
class ProgressWindows : public FakeWorkflowWindows {
public:
    ProgressOutcome runProgressDialog(WindowHandle, IQVTaskbarProgress& taskbar,
                                      std::shared_ptr<ITRMSettingsProfile> profile,
                                      std::shared_ptr<PPSettings> settings, RunList& run,
                                      ITRMWorkflow& workflow) override {
        ProgressDlg dialog(taskbar);
        ProgressDlgController controller(dialog, settings, run, workflow, *this, std::move(profile));
        dialog.setController(controller, static_cast<int>(run.files.size()));
        view = std::make_unique<FakeProgressView>(dialog);
        if (beforeRun)
            beforeRun(dialog, controller, *view);
        finished = view->exec();
        controller.endRun();
        return dialog.outcome();
    }

    std::function<void(ProgressDlg&, ProgressDlgController&, FakeProgressView&)> beforeRun;
    std::unique_ptr<FakeProgressView> view;
    bool finished = false;
};

class ProgressRunTest : public WorkflowFixture {
protected:
    void SetUp() override {
        ASSERT_FALSE(fixtures().empty());
        WorkflowFixture::SetUp();
    }
    static std::filesystem::path fixtures() { return optimizerFixtures(); }
    std::u16string copyOf(const std::string& name, const std::string& as) {
        return put("mail/" + as, trmtest::readFile(fixtures() / name));
    }
    std::u16string text(const std::string& as) { return put("mail/" + as, std::string(60000, 'x')); }
    static void configure(SettingsType type, const std::function<void(PPSettings&)>& change) {
        PPSettings settings(type, nullptr);
        change(settings);
        settings.save();
    }
    // The launch with its files listed, as the Optimize command finds them.
    CTRMWorkflow& launch(const std::u16string& arguments) {
        workflow = std::make_unique<CTRMWorkflow>(CommandLine(u"Trimora " + arguments), windows, nullptr);
        if (!workflow->getCommandLineFile().empty())
            workflow->addFiles(0, {workflow->getCommandLineFile()}, false);
        else
            workflow->addFiles(0, workflow->readFileList(), false);
        return *workflow;
    }
    // Two photos listed for a run: what happens to the first must leave the second alone.
    void launchTwoPhotos() {
        const std::u16string photo = copyOf("photo.jpg", "photo.jpg");
        const std::u16string other = copyOf("photo.jpg", "other.jpg");
        launch(u"/files " + listFile({photo, other}));
    }
    ProgressOutcome run() {
        straysBefore_ = temporaryFiles();
        const ProgressOutcome outcome = workflow->runProgress(0, std::make_shared<TRMUserSettingsProfile>());
        EXPECT_TRUE(windows.finished) << "the run waited with nothing to do";
        return outcome;
    }
    int exitCode(ProgressOutcome outcome) {
        bool close = false;
        int code = -1;
        workflow->mapProgressOutcome(outcome, false, nullptr, close, code);
        return close ? code : -1;
    }
    const FileToOptimize& file(int i) const { return *workflow->getFile(i); }
    // Result lines after "ENDINPUT".
    static std::vector<std::u16string> resultLines(const std::u16string& list) {
        const std::u16string text = qvutils::fromUTF16LE(trmtest::readFile(qvutils::toUTF8(list)));
        const std::size_t end = text.find(u"ENDINPUT\n");
        std::vector<std::u16string> lines;
        for (std::size_t at = end == std::u16string::npos ? text.size() : end + 9; at < text.size();) {
            const std::size_t feed = text.find(u'\n', at);
            lines.push_back(text.substr(at, feed - at));
            at = feed == std::u16string::npos ? text.size() : feed + 1;
        }
        return lines;
    }
    // Temporary files the last run left in the temporary folder.
    int strayTemporaryFiles() const { return temporaryFiles() - straysBefore_; }
    int temporaryFiles() const {
        int count = 0;
        for (const auto& e : std::filesystem::directory_iterator(work.path() / "tmp"))
            count += e.is_regular_file() && e.path().filename().string().starts_with("trm");
        return count;
    }
    static std::vector<std::string> zipEntries(const std::u16string& zip) {
        return trmtest::zipEntryNames(qvutils::toUTF8(zip));
    }

    enum When { BeforeStart, DuringFile, BetweenFiles, DuringZip, SendOriginalsDuringFile };
    // The next run's Cancel (or "Send original attachments") is pressed at that moment.
    void pressCancel(When when) {
        windows.beforeRun = [when](ProgressDlg& dialog, ProgressDlgController& controller, FakeProgressView& view) {
            const auto press = [&dialog, when] {
                if (when == SendOriginalsDuringFile)
                    dialog.onSendOriginals();
                else
                    dialog.onCancelButton();
            };
            switch (when) {
            case BeforeStart:
                controller.setCancelled(true);
                break;
            case DuringFile:
            case SendOriginalsDuringFile:
            case DuringZip:
                // The worker's first report waits until the button has been pressed.
                view.onWorkerPost = [&view, &controller, press, zipping = when == DuringZip] {
                    if (zipping != (controller.mode() == ProgressDlgController::ModeZip) || controller.isCancelled())
                        return;
                    view.runOnWindow(press);
                };
                break;
            case BetweenFiles:
                view.onStopTimer = [&view, press, pressed = false]() mutable {
                    if (!std::exchange(pressed, true))
                        view.post(press); // queued before the next file's step
                };
                break;
            }
        };
    }
    FakeDesktopServices services;
    ProgressWindows windows;
    std::unique_ptr<CTRMWorkflow> workflow;

private:
    int straysBefore_ = 0;
};

TEST_F(ProgressRunTest, DesktopRunOptimisesEveryFileAndShowsTheResults) {
    const std::u16string photo = copyOf("photo.jpg", "photo.jpg");
    const std::u16string small = copyOf("small.jpg", "small.jpg");
    const std::u16string gone = copyOf("small.jpg", "gone.jpg");
    launch(photo + u" " + small + u" " + gone);
    std::filesystem::remove(qvutils::toUTF8(gone)); // fails its pre-checks: no worker
    ASSERT_EQ(workflow->fileCount(), 3);

    EXPECT_EQ(run(), ProgressShowResults);
    const FakeProgressView& view = *windows.view;
    EXPECT_EQ(view.titles.front(), u"Trimora Desktop 9 - Optimizing");
    EXPECT_EQ(view.stepTexts,
              (std::vector<std::u16string>{u"Optimizing file 1 of 3", u"Optimizing file 2 of 3"}));
    EXPECT_EQ(view.fileNames.front(), u"photo.jpg");
    EXPECT_EQ(view.endResult, kDialogOK);
    EXPECT_EQ(view.endDelayMs, 0);
    EXPECT_TRUE(std::is_sorted(view.bar.begin() + 1, view.bar.end()))
        << "the bar never goes back within a run";
    EXPECT_FALSE(view.sendOriginalsShown);
    EXPECT_TRUE(view.cancelShown && view.cancelFocused);

    EXPECT_EQ(file(0).status, OptimizeStatusOptimized);
    EXPECT_GT(file(0).optimizedSize, 0u);
    EXPECT_EQ(fileSizeOf(file(0).outputPath), file(0).optimizedSize);
    EXPECT_EQ(file(1).status, OptimizeStatusNotReduced);
    EXPECT_EQ(file(1).statusText, u"File not reduced.");
    EXPECT_EQ(file(2).status, OptimizeStatusFailed);
    // Desktop runs wrap a failure in the paths; the message itself is the pre-check's.
    EXPECT_NE(file(2).statusText, u"");
    EXPECT_EQ(strayTemporaryFiles(), 0);
}

// Pictures left for their metadata reach the results: a note on a document that was still
// optimised, the reason on one that was not reduced.
TEST_F(ProgressRunTest, PicturesLeftForTheirMetadataReachTheResults) {
    const std::string overLimit = pictureOverMetadataLimit();
    std::filesystem::create_directories(work.path() / "docs");
    writePresentation(work.path() / "docs/deck.pptx", {overLimit, pptxfix::png(800, 600, true)});
    writeWordDocument(work.path() / "docs/letter.doc", {overLimit});
    launch(wide(work.path() / "docs/deck.pptx") + u" " + wide(work.path() / "docs/letter.doc"));

    EXPECT_EQ(run(), ProgressShowResults);
    EXPECT_EQ(file(0).status, OptimizeStatusOptimized) << qvutils::toUTF8(file(0).statusText);
    EXPECT_TRUE(file(0).picturesOverMetadataLimit);
    EXPECT_EQ(file(1).status, OptimizeStatusFailed);
    EXPECT_FALSE(file(1).picturesOverMetadataLimit);
    EXPECT_EQ(file(1).statusText, u"File not reduced. Some of its pictures carry more metadata than Trimora reads "
                                  u"(over 1000 pieces or 8 MB) and were left as they are.");
}

// A FIFO with a picture's name is refused at once with its reason, and the files after it are
// optimised: nothing waits for a writer that never comes.
TEST_F(ProgressRunTest, AFifoAmongTheFilesIsRefusedAndTheRunGoesOn) {
    const std::u16string photo = copyOf("photo.jpg", "photo.jpg");
    const auto fifo = work.path() / "mail/x.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    launch(wide(fifo) + u" " + photo);
    ASSERT_EQ(workflow->fileCount(), 2);
    trmtest::FifoWatchdog watchdog(fifo, std::chrono::seconds(20));
    EXPECT_EQ(run(), ProgressShowResults);
    EXPECT_FALSE(watchdog.fired()) << "the run waited on the FIFO";
    EXPECT_EQ(file(0).status, OptimizeStatusFailed);
    EXPECT_NE(file(0).statusText.find(u"not a regular file"), std::u16string::npos) << qvutils::toUTF8(file(0).statusText);
    EXPECT_EQ(file(1).status, OptimizeStatusOptimized);
}

// A copy that could not take its original's ACL is marked on its own row, and the next file of
// the run is not. The results show it whatever the launch: a file manager's run of files that
// all succeeded would otherwise end without a word.
TEST_F(ProgressRunTest, ACopyThatLostItsAclIsMarkedOnItsOwnRowAndShown) {
    for (const char16_t* launchedAs : {u"", u"/shelloptcopies "}) {
        SCOPED_TRACE(qvutils::toUTF8(launchedAs));
        std::filesystem::remove_all(work.path() / "mail");
        const std::u16string shared = copyOf("photo.jpg", "shared.jpg");
        const std::u16string plain = copyOf("photo.jpg", "plain.jpg");
        acl_t acl = acl_from_text("u::rw-,u:1000:rw-,g::r--,m::rw-,o::---");
        const bool set = acl && acl_set_file(qvutils::toUTF8(shared).c_str(), ACL_TYPE_ACCESS, acl) == 0;
        acl_free(acl);
        if (!set)
            GTEST_SKIP() << "the file system takes no ACLs";
        launch(launchedAs + shared + u" " + plain);
        os::injectFault(os::FaultPoint::SetAcl, EOPNOTSUPP);
        EXPECT_EQ(run(), ProgressShowResults);
        os::clearFaults();
        ASSERT_EQ(file(0).status, OptimizeStatusOptimized) << qvutils::toUTF8(file(0).statusText);
        EXPECT_TRUE(file(0).accessNarrowed.namedEntries);
        ASSERT_EQ(file(1).status, OptimizeStatusOptimized) << qvutils::toUTF8(file(1).statusText);
        EXPECT_FALSE(file(1).accessNarrowed.any());
    }
}

TEST_F(ProgressRunTest, ProgressArithmeticIsGuardedAndClamped) {
    launch(u"/files " + listFile({}));
    RunList tenFiles;
    for (int i = 0; i < 10; ++i)
        tenFiles.files.push_back(std::make_shared<FileToOptimize>(u"/d/f.jpg"));
    ProgressDlg dialog(*workflow);
    ProgressDlgController controller(dialog, workflow->makeSettings(), tenFiles, *workflow, windows,
                                     std::make_shared<TRMUserSettingsProfile>());
    dialog.setController(controller, 10);
    FakeProgressView view(dialog);
    controller.setMode(ProgressDlgController::ModeOptimize);
    controller.setCurrentFileIndex(2);
    controller.setInputPath(u"/d/a rather long file name that does not fit its field.jpg");
    dialog.beginStep();
    view.stopTimer();
    EXPECT_EQ(view.stepTexts.back(), u"Optimizing file 3 of 10");
    EXPECT_EQ(view.fileNames.back().size(), 40u); // shortened to the field
    EXPECT_FALSE(dialog.advance(3, false)) << "no work announced: nothing counted, no division by zero";
    dialog.addWork(10, false);
    EXPECT_FALSE(dialog.advance(5, false));
    view.drain();
    EXPECT_EQ(view.bar.back(), 25); // (2 + 0.5) x 100 / 10
    dialog.addWork(1, true);        // final: unmarked work and steps no longer count
    dialog.addWork(100, false);
    EXPECT_FALSE(dialog.advance(1000, false));
    dialog.complete();
    view.drain();
    EXPECT_EQ(view.bar.back(), 25);
    EXPECT_FALSE(dialog.advance(1000, true)); // far more than announced: clamped
    view.drain();
    EXPECT_LE(view.bar.back(), 100);
    controller.setCancelled(true);
    EXPECT_TRUE(dialog.advance(1, false));
}

TEST_F(ProgressRunTest, EmailClientRunsEndByTheirSettings) {
    struct Case {
        const char* name;
        SettingsType type;
        std::u16string switchText;
        bool noCompression;
        std::function<void(PPSettings&)> settings;
        ProgressOutcome outcome;
        int exitCode;
        bool zipped;
    };
    const auto zipAll = [](PPSettings& s) {
        s.setEnableZip(true);
        s.setMinZippedEmailSize(0);
        s.setMinZippedEmailReduction(10);
        s.setAskZipAttachments(false);
    };
    const Case cases[] = {
        {"notes never zips", SettingsTypeNotes, u"/notes", false, zipAll, ProgressDone, 0, false},
        {"no compression", SettingsTypeOutlook, u"/outlook", true, zipAll, ProgressDone, 0, false},
        {"zip off", SettingsTypeOutlook, u"/outlook", false, [](PPSettings& s) { s.setEnableZip(false); },
         ProgressDone, 0, false},
        {"too small", SettingsTypeOutlook, u"/outlook", false,
         [&](PPSettings& s) {
             zipAll(s);
             s.setMinZippedEmailSize(100000);
         },
         ProgressDone, 0, false},
        {"zipped", SettingsTypeOutlook, u"/outlook", false, zipAll, ProgressSendZipped, 1003, true},
        {"zip saves too little", SettingsTypeOutlook, u"/outlook", false,
         [&](PPSettings& s) {
             zipAll(s);
             s.setMinZippedEmailReduction(100);
         },
         ProgressDone, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.type, c.settings);
        const std::u16string photo = copyOf("photo.jpg", "photo.jpg");
        const std::u16string notes = text("notes.txt");
        const std::u16string zip = wide(work.path() / "mail" / "attachments.zip");
        std::filesystem::remove(work.path() / "mail" / "attachments.zip");
        // Notes lists the attachments alone; Outlook puts the zip target first.
        const std::u16string list =
            c.type == SettingsTypeNotes
                ? listFile({photo, notes})
                : listFile({c.noCompression ? u"NOCOMPRESSION" : zip, photo, notes, u"ENDINPUT"});
        launch(c.switchText + u" " + list);
        const ProgressOutcome outcome = run();
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(exitCode(outcome), c.exitCode);
        EXPECT_EQ(windows.view->endResult, kDialogCancel);
        EXPECT_EQ(windows.view->endDelayMs, ProgressDlg::kEndPauseMs);
        EXPECT_EQ(windows.view->sendOriginalsShown, c.type == SettingsTypeOutlook);
        EXPECT_EQ(windows.view->cancelShown, c.type == SettingsTypeOutlook);
        EXPECT_EQ(file(0).status, OptimizeStatusOptimized) << qvutils::toUTF8(file(0).statusText);
        EXPECT_EQ(std::filesystem::exists(qvutils::toUTF8(zip)), c.zipped);
        if (c.zipped) {
            EXPECT_EQ(zipEntries(zip), (std::vector<std::string>{"photo.jpg", "notes.txt"}));
            EXPECT_EQ(windows.view->titles.back(), u"Trimora Desktop 9 - zipping attachments");
            EXPECT_EQ(windows.view->stepTexts.back(), u"Zipping attachment 2 of 2");
        }
        EXPECT_TRUE(resultLines(list).empty());
        EXPECT_TRUE(services.email->messages.empty());
    }
}

TEST_F(ProgressRunTest, ZipQuestionAndEmbeddedObjectsQuestionDecideTheOutcome) {
    struct Case {
        bool flattenQuestion;
        int answer;
        ProgressOutcome outcome;
    };
    const Case cases[] = {
        {false, 170, ProgressSendZipped},   {false, 171, ProgressDone},     {false, 172, ProgressCancelled},
        {true, 151, ProgressSendOriginals}, {true, 152, ProgressCancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        configure(SettingsTypeOutlook, [](PPSettings& s) {
            s.setEnableZip(true);
            s.setMinZippedEmailSize(0);
            s.setMinZippedEmailReduction(10);
            s.setAskZipAttachments(true);
            s.setAskFlattenEO(true);
        });
        const std::u16string notes = text("notes.txt");
        const std::u16string gone = text("gone.pptx");
        const std::u16string zip = wide(work.path() / "mail" / "attachments.zip");
        std::filesystem::remove(work.path() / "mail" / "attachments.zip");
        launch(u"/outlook " + listFile({zip, notes, gone, u"ENDINPUT"}));
        // An entry that fails its pre-checks keeps what it carried in: here the flattened flag.
        ASSERT_EQ(workflow->fileCount(), 1); // only files of a type the program optimises are entries
        workflow->getFile(0)->embeddedObjectsFlattened = c.flattenQuestion;
        windows.taskDialogs.clear();
        windows.taskDialogAnswer.button = c.answer;
        const ProgressOutcome outcome = run();
        EXPECT_EQ(outcome, c.outcome);
        ASSERT_EQ(windows.taskDialogs.size(), 1u);
        const TaskDialogRequest& asked = windows.taskDialogs.front();
        EXPECT_EQ(asked.title, c.flattenQuestion ? u"Embedded Objects Alert" : u"Zip Compression Alert");
        EXPECT_FALSE(asked.allowCancellation);
        EXPECT_FALSE(asked.commonButtons.cancel);
        EXPECT_EQ(asked.buttons.size(), 3u);
        EXPECT_TRUE(footerLinksToHelpTopic(asked.footer, c.flattenQuestion ? kHelpTopicEmbeddedAlert : kHelpTopicZipSettings));
        if (!c.flattenQuestion) {
            EXPECT_NE(asked.content.find(u"smaller).\nWould you like"), std::u16string::npos);
        }
    }
}

// Outlook's enhanced integration asks before it saves flattened objects, in words that read.
TEST_F(ProgressRunTest, TheEnhancedIntegrationAsksBeforeSavingFlattenedObjects) {
    configure(SettingsTypeOutlookEnhancedIntegration, [](PPSettings& s) { s.setAskFlattenEO(true); });
    launch(u"/outlookEnhancedIntegration " + listFile({u"NOCOMPRESSION", text("deck.pptx"), u"ENDINPUT"}));
    ASSERT_EQ(workflow->fileCount(), 1);
    workflow->getFile(0)->embeddedObjectsFlattened = true;
    windows.taskDialogAnswer.button = 152; // cancel the optimisation
    EXPECT_EQ(run(), ProgressCancelled);
    ASSERT_EQ(windows.taskDialogs.size(), 1u);
    EXPECT_NE(windows.taskDialogs[0].content.find(
                  u"This means smaller files, but you won't be able to double-click embedded objects to edit them."),
              std::u16string::npos);
}

TEST_F(ProgressRunTest, FilesLeftOutOfTheZipAreReportedOnTheListFile) {
    configure(SettingsTypeOutlook, [](PPSettings& s) {
        s.setEnableZip(true);
        s.setMinZippedEmailSize(0);
        s.setMinZippedEmailReduction(0);
        s.setAskZipAttachments(false);
    });
    const std::u16string notes = text("notes.txt");
    const std::u16string cyrillic = text(qvutils::toUTF8(u"\u0416\u0443\u0440\u043d\u0430\u043b.txt"));
    const std::u16string gone = wide(work.path() / "mail" / "gone.txt");
    const std::u16string zip = wide(work.path() / "mail" / "attachments.zip");
    const std::u16string list = listFile({zip, notes, cyrillic, gone, u"ENDINPUT"});
    launch(u"/outlook " + list);
    EXPECT_EQ(run(), ProgressSendZipped);
    // Any name goes in as it is; a file the zip cannot take goes back as a result line.
    EXPECT_EQ(zipEntries(zip), (std::vector<std::string>{"notes.txt", qvutils::toUTF8(u"\u0416\u0443\u0440\u043d\u0430\u043b.txt")}));
    EXPECT_EQ(resultLines(list), std::vector<std::u16string>{gone});

    // A zip that cannot be made: every file goes back as a result line, in list order, and the
    // attachments are sent as they are: never "send zipped".
    const std::u16string noZip = wide(work.path() / "no folder" / "attachments.zip");
    const std::u16string list2 = listFile({noZip, notes, cyrillic, u"ENDINPUT"});
    launch(u"/outlook " + list2);
    EXPECT_EQ(run(), ProgressDone);
    EXPECT_EQ(resultLines(list2), (std::vector<std::u16string>{notes, cyrillic}));

    // A result line that cannot be written: the add-in would count the file as zipped.
    const std::u16string list3 = listFile({zip, notes, gone, u"ENDINPUT"});
    launch(u"/outlook " + list3);
    windows.beforeRun = [&](ProgressDlg&, ProgressDlgController&, FakeProgressView&) {
        std::filesystem::remove(qvutils::toUTF8(list3));
    };
    EXPECT_EQ(run(), ProgressDone);
}

TEST_F(ProgressRunTest, CancellingAtEveryStep) {
    struct Case {
        const char* name;
        std::u16string switchText;
        When when;
        ProgressOutcome outcome;
        std::vector<int> statuses;
    };
    const Case cases[] = {
        {"before the first step", u"/outlook", BeforeStart, ProgressCancelledBeforeFirstStep, {0, 0}},
        {"e-mail run, during a file", u"/outlook", DuringFile, ProgressCancelled, {4, 4}},
        {"e-mail run, send originals", u"/outlook", SendOriginalsDuringFile, ProgressSendOriginals, {4, 4}},
        {"e-mail run, between files", u"/outlook", BetweenFiles, ProgressCancelled, {1, 4}},
        {"e-mail run, while zipping", u"/outlook", DuringZip, ProgressCancelled, {1, 1}},
        {"desktop run, during a file", u"/files", DuringFile, ProgressShowResults, {4, 4}},
        {"desktop run, between files", u"/files", BetweenFiles, ProgressShowResults, {1, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configure(SettingsTypeOutlook, [](PPSettings& s) {
            s.setEnableZip(true);
            s.setMinZippedEmailSize(0);
            s.setAskZipAttachments(false);
        });
        std::filesystem::remove_all(work.path() / "mail");
        const std::u16string first = copyOf("photo.jpg", "first.jpg");
        const std::u16string second = copyOf("photo.jpg", "second.jpg");
        const std::u16string third = text("third.txt");
        const std::string original = trmtest::readFile(fixtures() / "photo.jpg");
        const std::u16string zip = wide(work.path() / "mail" / "attachments.zip");
        const bool outlook = c.switchText == u"/outlook";
        std::vector<std::u16string> lines{first, second, third};
        if (outlook)
            lines = {zip, first, second, third, u"ENDINPUT"};
        launch(c.switchText + u" " + listFile(lines));
        pressCancel(c.when);
        const ProgressOutcome outcome = run();
        windows.beforeRun = nullptr;
        EXPECT_EQ(outcome, c.outcome);
        ASSERT_EQ(workflow->fileCount(), 2); // the text file is listed, zipped, but no entry
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(file(i).status, c.statuses[static_cast<std::size_t>(i)]) << i;
        // Nothing half-written: each original is whole (untouched or replaced by a whole result)
        // and no temporary file is left behind.
        EXPECT_EQ(strayTemporaryFiles(), 0);
        for (int i = 0; i < 2; ++i) {
            if (file(i).status != OptimizeStatusOptimized) {
                EXPECT_EQ(trmtest::readFile(qvutils::toUTF8(file(i).sourcePath)), original);
            }
        }
        if (c.when == DuringZip) {
            EXPECT_LE(zipEntries(zip).size(), 1u); // closed whole, whatever it got
        }
    }
}

// A cancelled Explorer zip run never wrote its zip: a file the user chose to replace in Save As
// stays as it was, and the copies of the user's files go with their work folder at every step.
TEST_F(ProgressRunTest, CancellingAnExplorerZipKeepsTheUsersZipAndLeavesNoCopies) {
    struct Case {
        const char* name;
        std::u16string switchText;
        When when;
    };
    const Case cases[] = {
        {"optimise and zip, during a file", u"/shelloptzip", DuringFile},
        {"optimise and zip, between files", u"/shelloptzip", BetweenFiles},
        {"optimise and zip, while zipping", u"/shelloptzip", DuringZip},
        {"zip, while zipping", u"/shellzip", DuringZip},
        {"optimise, zip and e-mail, during a file", u"/shelloptzip+email", DuringFile},
        {"before the first step", u"/shelloptzip", BeforeStart},
    };
    const std::u16string first = copyOf("photo.jpg", "first.jpg");
    const std::u16string second = copyOf("photo.jpg", "second.jpg");
    const std::u16string notes = text("notes.txt");
    const std::u16string chosen = put("out/chosen.zip", "the user's archive");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        windows.savePath = chosen;
        launch(c.switchText + u" " + first + u" " + second + u" " + notes);
        ASSERT_EQ(workFolders(), 1);
        pressCancel(c.when);
        const ProgressOutcome outcome = run();
        windows.beforeRun = nullptr;
        EXPECT_EQ(exitCode(outcome), c.when == BeforeStart ? -1 : ExitCancelled);
        EXPECT_EQ(trmtest::readFile(work.path() / "out/chosen.zip"), "the user's archive");
        EXPECT_EQ(workFolders(), 0);
        EXPECT_EQ(strayTemporaryFiles(), 0);
        EXPECT_TRUE(std::filesystem::is_regular_file(work.path() / "out/chosen.zip"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path() / "out"),
                                std::filesystem::directory_iterator()),
                  1);
        EXPECT_TRUE(services.email->messages.empty());
    }
}

TEST_F(ProgressRunTest, AWorkerThatCannotStartFailsItsFileOnly) {
    launchTwoPhotos();
    os::injectFault(os::FaultPoint::StartThread, EAGAIN);
    EXPECT_EQ(run(), ProgressShowResults);
    EXPECT_EQ(file(0).status, OptimizeStatusError);
    EXPECT_NE(file(0).statusText.find(u"Optimize thread could not be created. Error code ["),
              std::u16string::npos);
    EXPECT_EQ(file(1).status, OptimizeStatusOptimized);
}

// A temporary folder too full for a file's working copy: that file says so (not an internal
// error to report), and the run goes on.
TEST_F(ProgressRunTest, AFullTemporaryFolderSaysSo) {
    launchTwoPhotos();
    os::injectFault(os::FaultPoint::CreateTempFile, ENOSPC);
    EXPECT_EQ(run(), ProgressShowResults);
    EXPECT_EQ(file(0).status, OptimizeStatusFailed);
    EXPECT_EQ(file(0).statusText, u"Insufficient disk space to save file.");
    EXPECT_EQ(file(1).status, OptimizeStatusOptimized);
}

TEST_F(ProgressRunTest, ExplorerActionsZipAndMailTheirCopies) {
    const std::u16string photo = copyOf("photo.jpg", "photo.jpg");
    const std::u16string notes = text("notes.txt");
    const std::string photoBytes = trmtest::readFile(qvutils::toUTF8(photo));

    // Optimise and zip: the same dialog goes on with zipping; the originals stay as they were.
    // Every name goes in as it is; a file that vanished before it was copied stays out, and the
    // user is told of his own file.
    const std::u16string chosen = wide(work.path() / "out.zip");
    windows.savePath = chosen;
    const std::u16string report = text(qvutils::toUTF8(u"\u041e\u0442\u0447\u0451\u0442.docx"));
    const std::u16string chinese = text(qvutils::toUTF8(u"\u5831\u544a.pdf"));
    const std::u16string gone = wide(work.path() / "mail" / "gone.txt");
    launch(u"/shelloptzip " + photo + u" " + notes + u" " + report + u" " + chinese + u" " + gone);
    const std::u16string folder = workflow->runList().workFolder.path();
    EXPECT_EQ(run(), ProgressDone);
    EXPECT_EQ(zipEntries(chosen), (std::vector<std::string>{"photo.jpg", "notes.txt", qvutils::toUTF8(u"\u041e\u0442\u0447\u0451\u0442.docx"),
                                                            qvutils::toUTF8(u"\u5831\u544a.pdf")}));
    ASSERT_EQ(windows.taskDialogs.size(), 1u);
    EXPECT_EQ(windows.taskDialogs[0].mainInstruction,
              u"These files could not be put into the zip file " + chosen + u":");
    EXPECT_EQ(windows.taskDialogs[0].content, gone);
    EXPECT_EQ(windows.view->titles.back(), u"Trimora Desktop 9 - zipping files");
    EXPECT_EQ(windows.view->stepTexts.back(), u"Zipping file 5 of 5");
    EXPECT_EQ(trmtest::readFile(qvutils::toUTF8(photo)), photoBytes);
    EXPECT_FALSE(std::filesystem::exists(qvutils::toUTF8(folder)));

    // Zip and e-mail without optimising: the zip is the one attachment; its folder stays for the
    // mail program, which reads it after we are gone.
    launch(u"/shellzip+email " + photo + u" " + notes);
    EXPECT_EQ(run(), ProgressDone);
    ASSERT_EQ(services.email->messages.size(), 1u);
    const auto attachments = services.email->messages.back().attachments;
    ASSERT_EQ(attachments.size(), 1u);
    EXPECT_EQ(zipEntries(attachments.front()), (std::vector<std::string>{"photo.jpg", "notes.txt"}));
    EXPECT_EQ(fileSizeOf(photo), photoBytes.size());

    // Optimise and e-mail: each file's optimised copy, or its original when it was not reduced.
    const std::u16string small = copyOf("small.jpg", "small.jpg");
    launch(u"/shelloptemail " + photo + u" " + small);
    EXPECT_EQ(run(), ProgressDone);
    ASSERT_EQ(services.email->messages.size(), 2u);
    const auto sent = services.email->messages.back().attachments;
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_LT(fileSizeOf(sent[0]), photoBytes.size());
    EXPECT_EQ(qvutils::fileName(sent[1]), u"small.jpg");
    EXPECT_TRUE(std::filesystem::exists(qvutils::toUTF8(sent[1])));
}

// One file given with a zip or e-mail action takes the road of a list of one: it is worked on as
// a copy in the run's work folder, and the original stays as it was with nothing beside it.
TEST_F(ProgressRunTest, ExplorerZipAndEmailActionsWithOneFileWorkOnItsCopy) {
    const std::string photoBytes = trmtest::readFile(fixtures() / "photo.jpg");
    const std::u16string chosen = wide(work.path() / "out.zip");
    windows.savePath = chosen;
    const struct {
        const char16_t* action;
        bool intoChosenZip;
    } cases[] = {{u"/shelloptemail", false}, {u"/shelloptzip", true}, {u"/shelloptzip+email", false},
                 {u"/shellzip", true},       {u"/shellzip+email", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(qvutils::toUTF8(c.action));
        std::filesystem::remove_all(work.path() / "mail");
        std::filesystem::remove(qvutils::toUTF8(chosen));
        const std::u16string photo = copyOf("photo.jpg", "photo.jpg");
        const std::size_t mails = services.email->messages.size();
        launch(std::u16string(c.action) + u" " + photo);
        ASSERT_EQ(workflow->fileCount(), 1);
        EXPECT_NE(workflow->getFile(0)->sourcePath, photo);
        const std::u16string folder = workflow->runList().workFolder.path();
        EXPECT_EQ(run(), ProgressDone);
        EXPECT_TRUE(trmtest::readFile(qvutils::toUTF8(photo)) == photoBytes);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path() / "mail"), {}), 1);
        if (c.intoChosenZip) {
            EXPECT_EQ(zipEntries(chosen), std::vector<std::string>{"photo.jpg"});
        } else {
            ASSERT_EQ(services.email->messages.size(), mails + 1);
            const auto attachments = services.email->messages.back().attachments;
            ASSERT_EQ(attachments.size(), 1u);
            EXPECT_TRUE(attachments[0].starts_with(folder + u"/")) << qvutils::toUTF8(attachments[0]);
        }
    }
}

// An Explorer e-mail run optimises its copies in the work folder, where they lie, and makes no
// backup: a "Single folder" that is gone is nothing it writes to.
TEST_F(ProgressRunTest, ExplorerEmailRunsOptimiseWhateverTheSingleFolderIs) {
    const std::u16string gone = wide(work.path() / "gone");
    configure(SettingsTypeShell, [&](PPSettings& s) {
        s.setSingleFolder(true);
        s.setBatchDirectory(gone);
    });
    const std::u16string photo = copyOf("photo.jpg", "photo.jpg");
    launch(u"/shelloptemail " + photo);
    EXPECT_EQ(run(), ProgressDone);
    EXPECT_EQ(file(0).status, OptimizeStatusOptimized) << qvutils::toUTF8(file(0).statusText);
    ASSERT_EQ(services.email->messages.size(), 1u);
    EXPECT_LT(fileSizeOf(services.email->messages[0].attachments.at(0)), fileSizeOf(photo));
    EXPECT_FALSE(std::filesystem::exists(work.path() / "gone"));
}

} // namespace
