// Launches as the integrations start them, through the program's real windows (offscreen): the
// profile chooser answered with Escape, Cancel clicked in the progress window while a file is
// optimised or re-saved by LibreOffice, and a list file that cannot be read. What the run made
// for itself goes, and the user's files stay as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include <sys/acl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "WidgetTestSupport.h"
#include "WorkflowFixture.h"
#include "app/DesktopWorkflowWindows.h"
#include "services/fakes/FakeDesktopServices.h"
#include "settings/object/PPSettings.h"
#include "ui/progress/ProgressDlgView.h"
#include "ui/results/ResultsDlgView.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"
#include "workflow/run/CTRMWorkflow.h"

namespace {

class LaunchWindowsTest : public WorkflowFixture {
protected:
    void SetUp() override {
        WorkflowFixture::SetUp();
        PPSettings shell(SettingsTypeShell, nullptr);
        shell.setSuppressProfilePrompt(true);
        shell.save();
    }
    int run(const std::u16string& arguments) {
        CTRMWorkflow workflow(CommandLine(u"Trimora " + arguments), windows, nullptr);
        return workflow.run();
    }
    std::u16string copyOf(const std::string& corpusPath) {
        return put("docs/" + std::filesystem::path(corpusPath).filename().string(),
                   trmtest::readFile(trmtest::corpusDir() / corpusPath));
    }
    // A list file as the file manager's action leaves it for the program.
    std::u16string explorerList(const std::string& name, const std::vector<std::u16string>& paths) {
        std::u16string text;
        for (const auto& path : paths)
            text += path + u"\n";
        return put("tmp/" + name, qvutils::toUTF16LE(text));
    }
    // Clicks Cancel in the progress window once ready() holds (looked at every 5 ms).
    static void cancelWhen(std::function<bool()> ready) {
        whenModalIs<ProgressDlgView>([ready](ProgressDlgView& view) {
            auto* timer = new QTimer(&view);
            QObject::connect(timer, &QTimer::timeout, &view, [timer, &view, ready] {
                if (!ready())
                    return;
                timer->stop();
                findByText<QPushButton>(view, u"Cancel"_qs)->click();
            });
            timer->start(5);
        });
    }
    static bool optimisingAFile() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* view = dynamic_cast<ProgressDlgView*>(window))
                for (QLabel* label : view->findChildren<QLabel*>())
                    if (label->text().startsWith(u"Optimizing file"_qs))
                        return true;
        return false;
    }

    FakeDesktopServices services;
    DesktopWorkflowWindows windows;
};

TEST_F(LaunchWindowsTest, EscapeInTheProfileChooserEndsTheRunAndRemovesItsListFile) {
    PPSettings shell(SettingsTypeShell, nullptr);
    shell.setSuppressProfilePrompt(false);
    shell.save();
    const std::u16string deck = put("docs/deck.pptx");
    const std::u16string list = explorerList("qvs1A.tmp", {deck});
    bool asked = false;
    whenModal([&asked](QWidget& chooser) {
        asked = true;
        pressKey(chooser, Qt::Key_Escape);
    });
    EXPECT_EQ(run(u"/shelloptcopies /files " + list), ExitCancelled);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(os::exists(list));
    EXPECT_TRUE(os::exists(deck));
}

// Cancel while the files of "/shelloptzip" are being optimised: the zip the user chose to replace
// in Save As was never written, so it stays; the copies go with their work folder.
TEST_F(LaunchWindowsTest, CancelInAnExplorerZipRunKeepsTheUsersZipAndRemovesTheCopies) {
    TRM_REQUIRE_CORPUS("office");
    const std::vector<std::u16string> files{copyOf("office/KEY02.pptx"), copyOf("office/themes.pptx"),
                                            copyOf("images/Neddy_Flyer_ft_HeatherRyan.jpg")};
    const std::u16string zip = put("out/presentations.zip", "the user's archive");
    services.fileDialogs->answers = {{zip}};
    cancelWhen(optimisingAFile);
    EXPECT_EQ(run(u"/shelloptzip /files " + explorerList("qvs2B.tmp", files)), ExitCancelled);
    EXPECT_EQ(trmtest::readFile(work.path() / "out/presentations.zip"), "the user's archive");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path() / "out"), {}), 1);
    EXPECT_EQ(workFolders(), 0);
    for (const auto& entry : std::filesystem::directory_iterator(work.path() / "tmp"))
        EXPECT_FALSE(entry.path().filename().string().starts_with("trm")) << entry.path();
    for (const auto& file : files) {
        const auto name = std::filesystem::path(qvutils::toUTF8(file)).filename();
        EXPECT_EQ(std::filesystem::file_size(qvutils::toUTF8(file)),
                  std::filesystem::file_size(trmtest::corpusDir() / (name.extension() == ".jpg" ? "images" : "office") / name));
    }
}

// A file manager's run whose files all succeeded ends without a window, so a file whose result
// gives someone less access than its original did opens the results, where its row says so.
TEST_F(LaunchWindowsTest, AFileManagerRunThatNarrowedAccessShowsItsResults) {
    TRM_REQUIRE_CORPUS("images");
    const std::u16string photo = copyOf("images/Neddy_Flyer_ft_HeatherRyan.jpg");
    acl_t acl = acl_from_text("u::rw-,u:1000:rw-,g::r--,m::rw-,o::---");
    const bool set = acl && acl_set_file(qvutils::toUTF8(photo).c_str(), ACL_TYPE_ACCESS, acl) == 0;
    acl_free(acl);
    if (!set)
        GTEST_SKIP() << "the file system takes no ACLs";
    os::injectFault(os::FaultPoint::SetAcl, EOPNOTSUPP); // the copy's file system takes none
    bool shown = false;
    whenModalIs<ResultsDlgView>([&shown](ResultsDlgView& results) {
        shown = true;
        results.exitButton().click();
    });
    CTRMWorkflow workflow(CommandLine(u"Trimora /shelloptcopies " + photo), windows, nullptr);
    EXPECT_EQ(workflow.run(), ExitDone);
    EXPECT_TRUE(shown);
    ASSERT_EQ(workflow.fileCount(), 1);
    EXPECT_EQ(workflow.getFile(0)->status, OptimizeStatusOptimized);
    EXPECT_TRUE(workflow.getFile(0)->accessNarrowed.namedEntries);
}

// A Word document another program saved is re-saved through LibreOffice first. Cancel ends that
// conversion at once, with every process it started; it does not wait for it to finish.
TEST_F(LaunchWindowsTest, CancelEndsALibreOfficeResaveAtOnce) {
    TRM_REQUIRE_CORPUS("office");
    const auto bin = work.path() / "bin";
    std::filesystem::create_directories(bin);
    // A LibreOffice that takes its time, and a process it started.
    trmtest::writeFile(bin / "soffice", "#!/bin/sh\nsleep 30 &\necho $! > \"" + (work.path() / "helper.pid").string() +
                                            "\"\necho $$ > \"" + (work.path() / "soffice.pid").string() + "\"\nwait\n");
    std::filesystem::permissions(bin / "soffice", std::filesystem::perms::owner_all);
    const trmtest::ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));
    const std::u16string document = copyOf("office/picture.doc"); // last saved by another program

    std::chrono::steady_clock::time_point clicked;
    cancelWhen([&] {
        if (!std::filesystem::exists(work.path() / "soffice.pid"))
            return false;
        clicked = std::chrono::steady_clock::now();
        return true;
    });
    const int exitCode = run(u"/shelloptcopies " + document);
    const auto waited = std::chrono::steady_clock::now() - clicked;
    EXPECT_EQ(exitCode, ExitCancelled);
    EXPECT_LT(waited, std::chrono::seconds(5));
    for (const char* pidFile : {"soffice.pid", "helper.pid"}) {
        long pid = 0;
        std::ifstream(work.path() / pidFile) >> pid;
        ASSERT_GT(pid, 0) << pidFile;
        EXPECT_TRUE(trmtest::processEnds(pid)) << pidFile << " still runs";
    }
    EXPECT_EQ(workFolders(), 0);
    EXPECT_TRUE(trmtest::readFile(qvutils::toUTF8(document)) == trmtest::readFile(trmtest::corpusDir() / "office/picture.doc"));
}

// A program that started the run waits for its exit code: a list file it handed over that cannot
// be read gives no files and no message box. Where a person started the program, he is told.
TEST_F(LaunchWindowsTest, AnUnreadableListFileIsAnEmptyListWhereAProgramStartedTheRun) {
    const std::u16string missing = wide(work.path() / "tmp/qvs3C.tmp");
    for (const char16_t* launch : {u"/notes ", u"/outlook "}) {
        SCOPED_TRACE(qvutils::toUTF8(launch));
        EXPECT_EQ(run(launch + missing), ExitDone);
        EXPECT_TRUE(services.taskDialogs->shown.empty());
    }
    whenModal([](QWidget& mainWindow) { mainWindow.close(); });
    EXPECT_EQ(run(u"/files " + missing), ExitDone);
    ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
    EXPECT_NE(services.taskDialogs->shown[0].content.find(missing), std::u16string::npos);
}

// A file-manager action takes files. A FIFO, a socket, a link to a device and a folder (named
// like a picture) selected with a photo are each named with the reason before the run, and only
// the photo goes on, here to the mail program.
TEST_F(LaunchWindowsTest, WhatIsNoFileIsNamedWithItsReasonAndTheFilesGoOn) {
    TRM_REQUIRE_CORPUS("images");
    const std::u16string photo = copyOf("images/Neddy_Flyer_ft_HeatherRyan.jpg");
    const auto docs = work.path() / "docs";
    ASSERT_EQ(::mkfifo((docs / "pipe.jpg").c_str(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (docs / "s.jpg").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::filesystem::create_symlink("/dev/zero", docs / "zero.jpg");
    std::filesystem::create_directory(docs / "folder.jpg");
    const std::u16string notFile = u" (not a regular file)";

    std::vector<std::u16string> selected;
    for (const char* name : {"pipe.jpg", "s.jpg", "zero.jpg", "folder.jpg"})
        selected.push_back(wide(docs / name));
    selected.push_back(photo);
    EXPECT_EQ(run(u"/shelloptemail /files " + explorerList("qvs4D.tmp", selected)), ExitDone);
    ::close(listener);
    ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
    const TaskDialogContent& notice = services.taskDialogs->shown[0];
    EXPECT_EQ(notice.mainInstruction, u"Trimora optimizes files only. These items were left as they are:");
    EXPECT_EQ(notice.content, selected[0] + notFile + u"\n" + selected[1] + notFile + u"\n" + selected[2] +
                                  notFile + u"\n" + selected[3] + u" (a folder)");
    ASSERT_EQ(services.email->messages.size(), 1u);
    ASSERT_EQ(services.email->messages[0].attachments.size(), 1u);
    EXPECT_EQ(qvutils::fileName(services.email->messages[0].attachments[0]), qvutils::fileName(photo));
}

// Given alone, a folder is named the same way in every file-manager action, and then the run
// ends: no zip name or replace question is asked and nothing is written.
TEST_F(LaunchWindowsTest, AFolderAloneIsNamedAndEndsTheRun) {
    const std::u16string folder = wide(work.path() / "docs" / "x.jpg");
    std::filesystem::create_directories(work.path() / "docs" / "x.jpg");
    for (const char16_t* action : {u"/shelloptemail", u"/shelloptzip", u"/shelloptzip+email", u"/shellzip",
                                   u"/shellzip+email", u"/shelloptcopies", u"/shelloptbackupreplace",
                                   u"/shelloptreplaceoriginals"}) {
        SCOPED_TRACE(qvutils::toUTF8(action));
        services.taskDialogs->shown.clear();
        EXPECT_EQ(run(std::u16string(action) + u" " + folder), ExitDone);
        ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
        EXPECT_EQ(services.taskDialogs->shown[0].content, folder + u" (a folder)");
        EXPECT_TRUE(services.fileDialogs->shown.empty());
        EXPECT_TRUE(services.email->messages.empty());
        EXPECT_EQ(workFolders(), 0);
        EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(work.path() / "docs"), {}), 1);
    }
}

// Replacing originals whose names take (nearly) all the 255 bytes a name may: each is replaced by
// its optimised version, and the old one is in the trash under its whole name.
TEST_F(LaunchWindowsTest, ReplacingAnOriginalOfALongNameWorks) {
    TRM_REQUIRE_CORPUS("images");
    const std::string picture =
        trmtest::readFile(trmtest::corpusDir() / "images/Neddy_Flyer_ft_HeatherRyan.jpg");
    for (const std::size_t bytes : {248u, 255u}) {
        SCOPED_TRACE(bytes);
        std::filesystem::remove_all(dataHome() / "Trash");
        std::filesystem::remove_all(work.path() / "long");
        const std::string name = std::string(bytes - 4, 'n') + ".jpg";
        const std::u16string original = put("long/" + name, picture);
        services.taskDialogs->answers = {kDialogYes}; // "Replace Original Files"
        // A run that fails shows its results: they are left with Enter, and the test fails.
        bool resultsShown = false;
        QTimer results;
        QObject::connect(&results, &QTimer::timeout, [&resultsShown] {
            if (auto* view = dynamic_cast<ResultsDlgView*>(QApplication::activeModalWidget())) {
                resultsShown = true;
                pressKey(*view, Qt::Key_Return);
            }
        });
        results.start(50);
        EXPECT_EQ(run(u"/shelloptreplaceoriginals " + original), ExitDone);
        EXPECT_FALSE(resultsShown);
        EXPECT_LT(std::filesystem::file_size(work.path() / "long" / name), picture.size());
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path() / "long"), {}), 1);
        std::vector<std::filesystem::path> trashed;
        for (const auto& entry : std::filesystem::directory_iterator(dataHome() / "Trash/info"))
            trashed.push_back(entry.path());
        ASSERT_EQ(trashed.size(), 1u);
        const std::string record = trmtest::readFile(trashed[0]);
        EXPECT_NE(record.find("\nPath=" + (work.path() / "long" / name).string() + "\n"), std::string::npos);
    }
}

} // namespace
