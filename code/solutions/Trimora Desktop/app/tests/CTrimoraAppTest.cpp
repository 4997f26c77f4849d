#include <cerrno>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/CTrimoraApp.h"
#include "engine/errors/Exception.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Files.h"
#include "services/fakes/FakeDesktopServices.h"
#include "settings/constants/DefaultModifiers.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/tests/UserFolders.h"
#include "settingsnotice/SettingsSaveNotice.h"
#include "strings/DesktopStringResources.h"
#include "utils/TextConversion.h"

namespace {

// Two instances on one desktop: the first holds the lock and runs; a second one starts while the
// first one's run is under way.
class CTrimoraAppTest : public UserFoldersTest {
protected:
    void SetUp() override {
        UserFoldersTest::SetUp();
        setStringResources(std::make_shared<DesktopStringResources>());
    }

    CTrimoraApp::Platform platform(FakeInstanceChannel& channel) {
        return {channel, restart, [this](std::function<void()> f) { posted.push_back(std::move(f)); }, [this] { ++raised; }};
    }
    void pump() {
        for (std::size_t i = 0; i < posted.size(); ++i)
            posted[i]();
        posted.clear();
    }

    // Runs a first instance whose run starts a second instance with the arguments; returns the
    // second one's exit code, and whether its run took place.
    int secondStart(std::vector<std::string> arguments, bool& secondRan) {
        arguments.insert(arguments.begin(), "Trimora");
        FakeInstanceChannel first, second;
        second.lock = InstanceLock::Taken;
        int secondExit = -1;
        secondRan = false;
        CTrimoraApp running(platform(first), [&](CTrimoraApp&, const CommandLine&) {
            second.holder = first.listener;
            CTrimoraApp later(platform(second), [&](CTrimoraApp&, const CommandLine&) {
                secondRan = true;
                return 0;
            });
            EXPECT_FALSE(later.InitInstance(arguments));
            secondExit = later.ExitInstance();
            pump();
            queued = running.handOverInbox().pending();
            return 0;
        });
        running.InitInstance({"Trimora"});
        EXPECT_EQ(first.lockName, u"{501273A6-C01E-11DB-9F3D-005056C00008}-:0");
        return secondExit;
    }

    FakeDesktopServices services;
    RecordingRestartRegistration restart;
    std::vector<std::function<void()>> posted;
    std::deque<HandOverInbox::Record> queued;
    int raised = 0;
};

TEST_F(CTrimoraAppTest, SecondStartHandsItsFilesToTheRunningInstanceAndEndsWithZero) {
    bool ran = false;
    EXPECT_EQ(secondStart({"/tmp/a.pptx", "rel/b.docx"}, ran), 0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(raised, 1);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].kind, AddFilesKindPath);
    EXPECT_EQ(queued[0].path, u"/tmp/a.pptx");
    EXPECT_EQ(queued[1].path, os::currentDirectory() + u"/rel/b.docx");  // whole, for the other working folder

    EXPECT_EQ(secondStart({"/files", "/tmp/list1", "/tmp/list2", "/shellzip"}, ran), 0);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].kind, AddFilesKindListFile);
    EXPECT_EQ(queued[1].path, u"/tmp/list2");
}

TEST_F(CTrimoraAppTest, ExplorerOptimiseActionsAndEmptyStartsOnlyBringTheRunningInstanceForward) {
    bool ran = false;
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"/files", "/tmp/list", "/shelloptcopies"}, {}, {"/hwnd=1A2B"}}) {
        raised = 0;
        EXPECT_EQ(secondStart(arguments, ran), 0);
        EXPECT_FALSE(ran);
        EXPECT_EQ(raised, 1);
        EXPECT_TRUE(queued.empty());
    }
}

// A start that hands nothing over (an Explorer action that optimises on its own, or a holder that
// does not answer) removes the list file the file manager made for it; a list handed over is the
// running instance's to read.
TEST_F(CTrimoraAppTest, AStartThatHandsNothingOverRemovesItsListFile) {
    const trmtest::TempDir tmp;
    const trmtest::ScopedEnv tmpdir("TMPDIR", tmp.path().string());
    const auto list = [&](const char* name) {
        trmtest::writeFile(tmp / name, std::string("/\0d\0/\0a\0.\0p\0d\0f\0\n\0", 16));
        return (tmp / name).string();
    };
    bool ran = false;
    EXPECT_EQ(secondStart({"/files", list("qvs1A.tmp"), "/shelloptcopies"}, ran), 0);
    EXPECT_FALSE(std::filesystem::exists(tmp / "qvs1A.tmp"));
    EXPECT_EQ(secondStart({"/files", list("qvs1B.tmp"), "/shellzip"}, ran), 0);
    EXPECT_TRUE(std::filesystem::exists(tmp / "qvs1B.tmp"));

    FakeInstanceChannel orphan;
    orphan.lock = InstanceLock::Taken;
    CTrimoraApp alone(platform(orphan), [&](CTrimoraApp&, const CommandLine&) { return 5; });
    alone.InitInstance({"Trimora", "/files", list("qvs1C.tmp"), "/shellzip"});
    EXPECT_FALSE(std::filesystem::exists(tmp / "qvs1C.tmp"));
}

TEST_F(CTrimoraAppTest, EmailClientStartsRunBesideTheInteractiveInstance) {
    bool ran = false;
    EXPECT_EQ(secondStart({"/notes", "/tmp/list"}, ran), 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(raised, 0);

    // Without an answer from the holder nothing is handed over and nothing runs.
    FakeInstanceChannel orphan;
    orphan.lock = InstanceLock::Taken;
    CTrimoraApp alone(platform(orphan), [&](CTrimoraApp&, const CommandLine&) { return 5; });
    alone.InitInstance({"Trimora", "/tmp/a.pptx"});
    EXPECT_EQ(alone.ExitInstance(), 0);
    EXPECT_TRUE(orphan.sent.size() == 0);
}

// A first instance that cannot serve later starts says so, and still runs.
TEST_F(CTrimoraAppTest, AChannelThatCannotListenIsReportedAndTheRunGoesOn) {
    FakeInstanceChannel channel;
    channel.listenError = u"/run/user/0/x.socket: the name is taken";
    bool ran = false;
    CTrimoraApp app(platform(channel), [&](CTrimoraApp&, const CommandLine&) {
        ran = true;
        return 0;
    });
    app.InitInstance({"Trimora"});
    EXPECT_TRUE(ran);
    ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
    EXPECT_EQ(services.taskDialogs->shown[0].content,
              u"Trimora cannot take the files of later starts (/run/user/0/x.socket: the name is taken). Files opened "
              u"while it runs open in a window of their own.");
}

TEST_F(CTrimoraAppTest, StartUpPreparesTheProcessAndTheRunDecidesTheExitCode) {
    FakeInstanceChannel channel;
    channel.desktop.clear();
    // Any name a file system allows is one argument; a relative one is made whole at once.
    CTrimoraApp app(platform(channel), [](CTrimoraApp&, const CommandLine& a) {
        EXPECT_EQ(a.switches(), (std::vector<std::u16string>{u"/addin"}));
        EXPECT_EQ(a.fileArguments(),
                  (std::vector<std::u16string>{u"/OUTLOOK", u"/tmp/say \"hi\".docx", os::currentDirectory() + u"/x.docx"}));
        return 1002;
    });
    EXPECT_FALSE(app.InitInstance({"Trimora", "/addin", "/OUTLOOK", "/tmp/say \"hi\".docx", "x.docx"}));
    EXPECT_EQ(app.ExitInstance(), 1002);
    EXPECT_EQ(channel.lockName, u"{501273A6-C01E-11DB-9F3D-005056C00008}-Win9x");
    EXPECT_EQ(restart.registrations, 1);
    EXPECT_EQ(defaultCopyModifier(), u" (Trimora Copy)");
    EXPECT_EQ(defaultBackupModifier(), u" (Trimora Backup)");
    // The first use of the Explorer and desktop settings was saved.
    const std::string hive = trmtest::readFile(configHome() / "Alderwyn/registry/HKCU.json");
    EXPECT_NE(hive.find("Shell"), std::string::npos);
    EXPECT_NE(hive.find("Desktop"), std::string::npos);
}

// Settings that cannot be kept are said once, before the run: a damaged settings file (which no
// save overwrites) and each profile whose file loads as the built-in values, with its reason.
TEST_F(CTrimoraAppTest, SettingsThatCannotBeReadOrSavedAreToldOnceAndNothingIsOverwritten) {
    const std::filesystem::path hive = configHome() / "Alderwyn/registry/HKCU.json";
    std::filesystem::create_directories(hive.parent_path());
    trmtest::writeFile(hive, "{\"values\": [not json");
    std::filesystem::create_directories(profilesFolder(9));
    const struct {
        const char* file;
        std::string text;
    } profiles[] = {
        {"Broken.qvprofile", "{\"VerMajor\": 9, "},
        {"Empty.qvprofile", ""},
        {"Huge.qvprofile", std::string(16 * 1024 * 1024 + 1, ' ')},
        {"Typed.qvprofile", "{\"PPT\": [{\"JPEGQuality\": \"high\"}]}"},
        {"Fine.qvprofile", "{\"VerMajor\": 9, \"PPT\": [{\"JPEGQuality\": 7}]}"},
    };
    for (const auto& p : profiles)
        trmtest::writeFile(profilesFolder(9) / p.file, p.text);

    FakeInstanceChannel channel;
    int runs = 0;
    CTrimoraApp app(platform(channel), [&](CTrimoraApp&, const CommandLine&) {
        ++runs;
        EXPECT_EQ(services.taskDialogs->shown.size(), 1u) << "told before the run";
        PPSettings settings(SettingsTypeDesktop, nullptr);
        SettingsSaveNotice::save(settings);
        EXPECT_EQ(services.taskDialogs->shown.size(), 1u) << "a failing save says nothing new";
        return 0;
    });
    app.InitInstance({"Trimora"});
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
    const std::u16string& text = services.taskDialogs->shown[0].content;
    for (const std::u16string& part :
         {u"Your settings cannot be saved: the settings file " + os::fromNativePath(hive.string()) +
              u" cannot be read (it is damaged).",
          std::u16string(u"The profile \"Broken\" cannot be read (its file is not a profile)."),
          std::u16string(u"The profile \"Empty\" cannot be read (its file is empty)."),
          std::u16string(u"The profile \"Huge\" cannot be read (its file is larger than 16 MB)."),
          std::u16string(u"The profile \"Typed\" cannot be read (its file is not a profile).")})
        EXPECT_NE(text.find(part), std::u16string::npos) << qvutils::toUTF8(part) << "\n" << qvutils::toUTF8(text);
    EXPECT_EQ(text.find(u"Fine"), std::u16string::npos);
    EXPECT_EQ(trmtest::readFile(hive), "{\"values\": [not json");
}

// A full disk is told once per run: at start when the first use cannot save, else at the first
// save that fails; each new run tells it again.
TEST_F(CTrimoraAppTest, ADiskThatFillsIsToldOncePerRun) {
    const std::u16string told = u"Your settings could not be saved in the settings file " +
                                os::fromNativePath((configHome() / "Alderwyn/registry/HKCU.json").string()) +
                                u" (the disk is full).";
    FakeInstanceChannel channel;
    for (const bool fullAtStart : {true, false, false}) {
        services.taskDialogs->shown.clear();
        if (fullAtStart)
            os::injectFault(os::FaultPoint::Write, ENOSPC, 1000);
        CTrimoraApp app(platform(channel), [&](CTrimoraApp&, const CommandLine&) {
            EXPECT_EQ(services.taskDialogs->shown.size(), fullAtStart ? 1u : 0u);
            os::injectFault(os::FaultPoint::Write, ENOSPC, 1000);
            PPSettings settings(SettingsTypeDesktop, nullptr);
            settings.setModifier(u"-lost");
            SettingsSaveNotice::save(settings);
            SettingsSaveNotice::save(settings);
            os::clearFaults();
            return 0;
        });
        app.InitInstance({"Trimora"});
        ASSERT_EQ(services.taskDialogs->shown.size(), 1u) << fullAtStart;
        const std::u16string& text = services.taskDialogs->shown[0].content;
        EXPECT_NE(text.find(told), std::u16string::npos) << qvutils::toUTF8(text);
        EXPECT_NE(PPSettings(SettingsTypeDesktop, nullptr).getModifier(), u"-lost");
    }
}

TEST_F(CTrimoraAppTest, AnEscapedErrorIsReportedAndNeverEndsAsDone) {
    FakeInstanceChannel channel;
    CTrimoraApp failing(platform(channel), [](CTrimoraApp&, const CommandLine&) -> int {
        throw FileNotFoundException();
    });
    failing.InitInstance({"Trimora"});
    EXPECT_EQ(failing.ExitInstance(), CTrimoraApp::kExitCodeFailed);

    CTrimoraApp crashing(platform(channel), [](CTrimoraApp&, const CommandLine&) -> int {
        throw std::runtime_error("boom");
    });
    crashing.InitInstance({"Trimora"});
    EXPECT_EQ(crashing.ExitInstance(), CTrimoraApp::kExitCodeFailed);

    ASSERT_EQ(services.taskDialogs->shown.size(), 2u);
    EXPECT_EQ(services.taskDialogs->shown[0].expandedInformation, u"File not found");
    EXPECT_EQ(services.taskDialogs->shown[0].windowTitle, u"Error Report");
    EXPECT_EQ(services.taskDialogs->shown[1].expandedInformation, u"Unexpected exception.");
}

// A file name whose bytes are not UTF-8 is a file like any other: the run gets it, nothing is
// reported.
TEST_F(CTrimoraAppTest, AnArgumentThatIsNotUtf8ReachesTheRun) {
    FakeInstanceChannel channel;
    std::vector<std::u16string> files;
    CTrimoraApp app(platform(channel), [&files](CTrimoraApp&, const CommandLine& line) {
        files = line.fileArguments();
        return 0;
    });
    app.InitInstance({"Trimora", "/tmp/a\xff.pptx"});
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(files, std::vector<std::u16string>{u"/tmp/a\xDCFF.pptx"});
    EXPECT_TRUE(services.taskDialogs->shown.empty());
}

} // namespace
