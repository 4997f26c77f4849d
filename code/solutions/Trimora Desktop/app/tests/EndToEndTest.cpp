// The program itself on copies of real files, one run per launch mode the integrations use:
// started as they start it (offscreen, in a sandbox of its own), it optimises the list with its
// progress window and ends with the exit status the launch mode calls for.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <sys/stat.h>

#include "SessionBus.h"
#include "StandInSoffice.h"
#include "WorkflowFixture.h"
#include "platform/os/Process.h"
#include "settings/object/PPSettings.h"
#include "utils/Sanitizers.h"
#include "utils/TextConversion.h"
#include "workflow/filelist/FileToOptimize.h"
#include "workflow/filelist/ListFile.h"

namespace {

// Seconds the program may run before it counts as waiting for a user; the address sanitizer's
// build runs it several times slower, which a busy machine multiplies.
#ifdef TRM_ADDRESS_SANITIZER
const char* const kTimeLimit = "360";
#else
const char* const kTimeLimit = "120";
#endif

class EndToEndTest : public WorkflowFixture {
protected:
    void SetUp() override {
        WorkflowFixture::SetUp();
        // A runtime folder as the session's is: its owner's alone (Qt warns of any other).
        std::filesystem::create_directories(work.path() / "run");
        std::filesystem::permissions(work.path() / "run", std::filesystem::perms::owner_all);
        std::filesystem::create_directories(work.path() / "bin");
        // A stand-in mail program that records what it is given, each argument ended by a NUL.
        trmtest::writeFile(work.path() / "bin" / "xdg-email",
                           "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" +
                               (work.path() / "mail-args").string() + "\"\n");
        std::filesystem::permissions(work.path() / "bin" / "xdg-email", std::filesystem::perms::owner_all);
        saved_ = {env("XDG_RUNTIME_DIR"), env("QT_QPA_PLATFORM"), env("PATH")};
        ::setenv("XDG_RUNTIME_DIR", (work.path() / "run").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("PATH", ((work.path() / "bin").string() + ":" + saved_[2]).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("XDG_RUNTIME_DIR", saved_[0].c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", saved_[1].c_str(), 1);
        ::setenv("PATH", saved_[2].c_str(), 1);
        WorkflowFixture::TearDown();
    }
    static std::string env(const char* name) {
        const char* value = std::getenv(name);
        return value ? value : "";
    }
    // A copy of the corpus file in the sandbox.
    std::u16string copyOf(const std::string& corpusPath, const std::string& folder) {
        return put(folder + "/" + std::filesystem::path(corpusPath).filename().string(),
                   trmtest::readFile(trmtest::corpusDir() / corpusPath));
    }
    // The program's exit status (233-235 stand for 1001-1003; 124 when it still ran after the time
    // limit, waiting for a user), started in the working folder given (the test's own when empty).
    int trimora(const std::vector<std::u16string>& arguments, const std::filesystem::path& workingFolder = {}) {
        std::vector<std::string> argv{"timeout", "--kill-after=10", kTimeLimit};
        if (!workingFolder.empty())
            argv.insert(argv.begin(), {"env", "-C", workingFolder.string()});
        argv.push_back(TRIMORA_PROGRAM);
        for (const auto& a : arguments)
            argv.push_back(os::nativePath(a));
        const auto result = trmtest::run(argv);
        output = result.output;
        return result.exitCode;
    }
    // The program run on a virtual display, where Return is pressed in the first window whose title
    // matches (an xdotool pattern) as a user presses it: the key goes through the X server to the
    // window that has the focus.
    static trmtest::CommandResult trimoraPressingReturnIn(const char* windowTitle,
                                                          const std::vector<std::u16string>& arguments) {
        std::vector<std::string> argv{"timeout", "--kill-after=10", kTimeLimit, "xvfb-run", "-a", "sh", "-c", R"(
title=$1
shift
QT_QPA_PLATFORM=xcb "$0" "$@" &
program=$!
window=$(xdotool search --sync --onlyvisible --name "$title" | head -n 1)
xdotool windowfocus --sync "$window" key Return
wait "$program")",
                                      TRIMORA_PROGRAM, windowTitle};
        for (const auto& a : arguments)
            argv.push_back(os::nativePath(a));
        return trmtest::run(argv);
    }
    // Explorer actions go straight to their run: the Explorer settings suppress the profile prompt.
    static void suppressProfilePrompt() {
        PPSettings shell(SettingsTypeShell, nullptr);
        shell.setSuppressProfilePrompt(true);
        shell.save();
    }
    // What the mail program was given, one argument each.
    std::vector<std::string> mailed() const {
        const std::string text = trmtest::readFile(work.path() / "mail-args");
        std::vector<std::string> arguments;
        for (std::size_t at = 0, end; (end = text.find('\0', at)) != std::string::npos; at = end + 1)
            arguments.push_back(text.substr(at, end - at));
        return arguments;
    }
    // The files attached, as "--attach FILE" pairs after "--utf8".
    std::vector<std::filesystem::path> attached() const {
        std::vector<std::filesystem::path> files;
        const auto arguments = mailed();
        for (std::size_t i = 1; i + 1 < arguments.size(); i += 2)
            files.emplace_back(arguments[i + 1]);
        return files;
    }
    static bool isWholeZip(const std::u16string& path) {
        return trmtest::run(
                   {trmtest::python(), "-c",
                    "import sys,zipfile\nsys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)",
                    qvutils::toUTF8(path)})
                   .exitCode == 0;
    }

    std::string output;

private:
    std::vector<std::string> saved_;
};

const char* const kFiles[] = {"office/issue_51265_2.docx", "office/themes.pptx",
                              "images/Neddy_Flyer_ft_HeatherRyan.jpg"};

TEST_F(EndToEndTest, EmailClientLaunchesEndWithTheirExitStatus) {
    TRM_REQUIRE_CORPUS("office");
    PPSettings outlook(SettingsTypeOutlook, nullptr);
    outlook.setEnableZip(true);
    outlook.setMinZippedEmailSize(0);
    outlook.setMinZippedEmailReduction(-100); // the corpus files are compressed already
    outlook.setAskZipAttachments(false);
    outlook.save();

    struct Case {
        const char* name;
        const char* launch;
        bool zipped;
        int status;
    };
    const Case cases[] = {
        {"Outlook, zipped", "/outlook", true, 235},
        {"Outlook, NOCOMPRESSION", "/outlook", false, 0},
        {"Notes", "/notes", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(work.path() / "mail");
        std::vector<std::u16string> attachments;
        for (const char* file : kFiles)
            attachments.push_back(copyOf(file, "mail"));
        const std::u16string zip = wide(work.path() / "mail" / "attachments.zip");
        std::vector<std::u16string> lines = attachments;
        if (std::string(c.launch) == "/outlook") {
            lines.insert(lines.begin(), c.zipped ? zip : u"NOCOMPRESSION");
            lines.push_back(u"ENDINPUT");
        }
        EXPECT_EQ(trimora({qvutils::fromUTF8(c.launch), listFile(lines)}), c.status) << output;
        EXPECT_EQ(std::filesystem::exists(qvutils::toUTF8(zip)), c.zipped);
        if (c.zipped) {
            EXPECT_TRUE(isWholeZip(zip));
        }
        // The attachments were optimised in place and stay whole.
        EXPECT_LT(fileSizeOf(attachments[2]), std::filesystem::file_size(trmtest::corpusDir() / kFiles[2]));
        EXPECT_TRUE(isWholeZip(attachments[0]) && isWholeZip(attachments[1]));
    }
}

// A desktop launch ends in the results window, which waits for the user: ResultsWindowTest runs
// one in the test's own process.
TEST_F(EndToEndTest, ExplorerLaunches) {
    TRM_REQUIRE_CORPUS("office");
    suppressProfilePrompt();
    std::vector<std::u16string> files;
    for (const char* file : kFiles)
        files.push_back(copyOf(file, "docs"));

    // Optimise and e-mail: the mail program gets the optimised copies; the originals stay.
    EXPECT_EQ(trimora({u"/shelloptemail", files[0], files[1], files[2]}), 0) << output;
    EXPECT_EQ(mailed().size(), 7u); // --utf8, 3 x --attach FILE
    EXPECT_EQ(fileSizeOf(files[2]), std::filesystem::file_size(trmtest::corpusDir() / kFiles[2]));
}

// The replace warning answered with the keyboard at the real program, on a virtual display. Enter
// is "No": the program ends with 0 and every original is as it was, byte for byte.
TEST_F(EndToEndTest, EnterInTheReplaceWarningKeepsTheOriginals) {
    TRM_REQUIRE_CORPUS("office");
    if (!trmtest::haveProgram("xvfb-run") || !trmtest::haveProgram("xdotool"))
        GTEST_SKIP() << "xvfb-run and xdotool press the keys (scripts/install-deps installs them)";
    suppressProfilePrompt();
    std::vector<std::u16string> arguments{u"/shelloptreplaceoriginals"};
    for (const char* file : kFiles)
        arguments.push_back(copyOf(file, "docs"));
    const auto result = trimoraPressingReturnIn("^Replace Original Files$", arguments);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (const char* file : kFiles) {
        const auto name = std::filesystem::path(file).filename();
        EXPECT_TRUE(trmtest::readFile(work.path() / "docs" / name) == trmtest::readFile(trmtest::corpusDir() / file)) << name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path() / "docs"), {}), 3);
}

// The window named by "/hwnd=" (here another program's, as a mail program's is) owns the
// program's dialogs on the X server: the question about an existing copy is transient for it,
// so the desktop keeps it above that window. Escape there cancels; nothing is written.
TEST_F(EndToEndTest, TheOwnerWindowGivenOnTheCommandLineOwnsTheDialogs) {
    TRM_REQUIRE_CORPUS("images");
    for (const char* program : {"xvfb-run", "xdotool", "xprop", "xmessage"})
        if (!trmtest::haveProgram(program))
            GTEST_SKIP() << program << " is missing (scripts/install-deps installs it)";
    suppressProfilePrompt();
    const std::u16string original = copyOf(kFiles[2], "docs");
    const std::filesystem::path copy = work.path() / "docs" / "Neddy_Flyer_ft_HeatherRyan (Trimora Copy).jpg";
    trmtest::writeFile(copy, "an earlier copy");
    std::vector<std::string> argv{"timeout", "--kill-after=10", kTimeLimit, "xvfb-run", "-a", "sh", "-c", R"sh(
xmessage -title 'mail window' 'A mail window' 2>/dev/null &
owner=$(xdotool search --sync --name '^mail window$' | head -n 1)
QT_QPA_PLATFORM=xcb "$0" "/hwnd=$(printf %X "$owner")" /shelloptcopies "$1" &
program=$!
dialog=$(xdotool search --sync --onlyvisible --name '^Replace or Skip Files$' | head -n 1)
transient=$(xprop -id "$dialog" WM_TRANSIENT_FOR | sed -n 's/.*# //p')
[ -n "$transient" ] && [ $((transient)) -eq "$owner" ] && echo "transient for the owner"
xdotool windowfocus --sync "$dialog" key Escape
wait "$program"
status=$?
kill %1
exit $status)sh",
                                  TRIMORA_PROGRAM, qvutils::toUTF8(original)};
    const auto result = trmtest::run(argv);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("transient for the owner"), std::string::npos) << result.output;
    EXPECT_EQ(trmtest::readFile(copy), "an earlier copy");
    EXPECT_TRUE(trmtest::readFile(qvutils::toUTF8(original)) == trmtest::readFile(trmtest::corpusDir() / kFiles[2]));
}

// One file given with an e-mail action is worked on as a copy, as a list of one is: the original
// stays as it was and its optimised copy is what the mail program gets.
TEST_F(EndToEndTest, ExplorerEmailActionsWithOneFileMailItsCopy) {
    TRM_REQUIRE_CORPUS("images");
    suppressProfilePrompt();
    const std::string picture = trmtest::readFile(trmtest::corpusDir() / kFiles[2]);
    // The zips are mailed with the status that says so (1003).
    const std::pair<const char16_t*, int> cases[] = {{u"/shelloptemail", 0}, {u"/shelloptzip+email", 235}, {u"/shellzip+email", 235}};
    for (const auto& [action, status] : cases) {
        SCOPED_TRACE(qvutils::toUTF8(action));
        std::filesystem::remove(work.path() / "mail-args");
        const std::u16string original = copyOf(kFiles[2], "one");
        EXPECT_EQ(trimora({action, original}), status) << output;
        EXPECT_TRUE(trmtest::readFile(qvutils::toUTF8(original)) == picture);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path() / "one"), {}), 1); // nothing beside it
        const auto files = attached();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_NE(files[0], qvutils::toUTF8(original));
        EXPECT_EQ(files[0].string().rfind((work.path() / "tmp" / "TRM").string(), 0), 0u) << files[0]; // in the run's work folder
    }
}

// The Word documents of a run that need a re-save share one LibreOffice profile, made once in the
// run's work folder (the user's alone) and gone with it when the run ends.
TEST_F(EndToEndTest, TheWordDocumentsOfARunShareOneLibreOfficeProfile) {
    TRM_REQUIRE_CORPUS("office");
    suppressProfilePrompt();
    const auto log = work.path() / "profiles.log";
    trmtest::writeStandInSoffice(work.path() / "bin", log);
    // Last saved by another program.
    const std::string document = trmtest::readFile(trmtest::corpusDir() / "office/GaiaTest.doc");
    const std::u16string first = put("docs/first.doc", document);
    const std::u16string second = put("docs/second.doc", document);
    EXPECT_EQ(trimora({u"/shelloptcopies", first, second}), 0) << output;

    const auto uses = trmtest::profileUses(log);
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(uses[1].profile, uses[0].profile);
    EXPECT_FALSE(uses[0].existed);
    EXPECT_TRUE(uses[1].existed);
    EXPECT_EQ(uses[0].parentMode, "700");
    const auto folder = uses[0].profile.parent_path();
    EXPECT_EQ(folder.parent_path(), work.path() / "tmp");
    EXPECT_EQ(folder.filename().string().rfind("TRM", 0), 0u) << folder;
    EXPECT_FALSE(std::filesystem::exists(folder));
    for (const char* copy : {"docs/first (Trimora Copy).doc", "docs/second (Trimora Copy).doc"})
        EXPECT_TRUE(std::filesystem::exists(work.path() / copy)) << copy;
}

// Arguments arrive one by one: a name holding a line feed or a quote is one file of its own, and a
// relative name is the file in the working folder. Only the files named are read or changed.
TEST_F(EndToEndTest, AnyNameIsOneFileAndNothingElseIsTouched) {
    TRM_REQUIRE_CORPUS("images");
    suppressProfilePrompt();
    const std::string picture = trmtest::readFile(trmtest::corpusDir() / kFiles[2]);
    const std::filesystem::path folder = work.path() / "cwd";
    const std::vector<std::string> bystanders{"victim.jpg", "a"}; // what a split name would give
    struct Case {
        const char16_t* action;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        // Replaced in place, backed up beside; a name that is not UTF-8 (Latin-1) is one like any other.
        {u"/shelloptbackupreplace", {"a\nvictim.jpg", "b.jpg", "caf\xE9.jpg"}},
        {u"/shelloptemail", {"say \"hi\".jpg"}},                  // mailed as a copy
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qvutils::toUTF8(c.action));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::vector<std::u16string> arguments{c.action};
        for (const auto& name : c.named) {
            trmtest::writeFile(folder / name, picture);
            arguments.push_back(os::fromNativePath(name));
        }
        for (const auto& name : bystanders)
            trmtest::writeFile(folder / name, picture);
        EXPECT_EQ(trimora(arguments, folder), 0) << output;

        for (const auto& name : bystanders)
            EXPECT_TRUE(trmtest::readFile(folder / name) == picture) << name;
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files += entry.is_regular_file();
        const bool replaced = std::u16string(c.action) == u"/shelloptbackupreplace";
        EXPECT_EQ(files, bystanders.size() + c.named.size() * (replaced ? 2 : 1)); // and their backups
        for (const auto& name : c.named) {
            EXPECT_EQ(std::filesystem::file_size(folder / name) < picture.size(), replaced) << name;
        }
        if (replaced) {
            EXPECT_TRUE(trmtest::readFile(folder / "caf\xE9 (Trimora Backup).jpg") == picture);
        }
        if (!replaced) {
            const auto mail = attached();
            ASSERT_EQ(mail.size(), 1u);
            EXPECT_EQ(mail[0].filename(), c.named[0]);
        }
    }
}

// The run's progress shows on the program's launcher in the task bar: the program sends the
// launcher entry's signals on the session bus it was started with, from the first step to the
// end of the run.
TEST_F(EndToEndTest, TheRunsProgressReachesTheTaskBar) {
    TRM_REQUIRE_CORPUS("images");
    SessionBus bus;
    if (!bus.started())
        GTEST_SKIP() << bus.reason();
    suppressProfilePrompt();
    const std::u16string photo = copyOf(kFiles[2], "docs");
    {
        const trmtest::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address());
        EXPECT_EQ(trimora({u"/shelloptcopies", photo}), 0) << output;
    }

    const auto updates = bus.updatesUntil([](const SessionBus::Update& u) { return u.progressVisible == false; });
    ASSERT_GE(updates.size(), 2u);
    double last = 0;
    for (std::size_t i = 0; i + 1 < updates.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(updates[i].applicationUri, "application://trimora.desktop");
        EXPECT_EQ(updates[i].progressVisible, true);
        ASSERT_TRUE(updates[i].progress.has_value());
        EXPECT_GE(*updates[i].progress, last);
        last = *updates[i].progress;
    }
    EXPECT_DOUBLE_EQ(last, 1.0);
    EXPECT_EQ(updates.back().applicationUri, "application://trimora.desktop");
    EXPECT_EQ(updates.back().progressVisible, false); // the run is over
}

// Every name goes into the zip as it is: a Russian and a Chinese name are listed by unzip and
// come out under their own names; a name that is not UTF-8 keeps its bytes, without the UTF-8 flag.
TEST_F(EndToEndTest, ExplorerZipsHoldEveryNameAsItIs) {
    const std::vector<std::string> names{"\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.docx", // Отчёт.docx
                                         "\xE5\xA0\xB1\xE5\x91\x8A.pdf"};                         // 報告.pdf
    const std::string latin1 = "caf\xE9.pdf";
    const auto content = [](const std::string& name) { return name + std::string(50000, 'x'); };
    std::vector<std::u16string> arguments{u"/shellzip+email", put("docs/" + latin1, content(latin1))};
    for (const auto& name : names)
        arguments.push_back(put("docs/" + name, content(name)));
    EXPECT_EQ(trimora(arguments), 235) << output; // mailed zipped (1003)
    const auto files = attached();
    ASSERT_EQ(files.size(), 1u);
    const auto listing = trmtest::run({"unzip", "-l", files[0].string()});
    EXPECT_EQ(listing.exitCode, 0) << listing.output;
    const auto out = work.path() / "extracted";
    const auto extracted = trmtest::run({"unzip", "-q", files[0].string(), "-d", out.string()});
    EXPECT_EQ(extracted.exitCode, 0) << extracted.output;
    for (const auto& name : names) {
        EXPECT_NE(listing.output.find(name), std::string::npos) << listing.output;
        EXPECT_TRUE(trmtest::readFile(out / name) == content(name)) << name;
    }
    // Each entry's stored bytes, its UTF-8 flag and its size.
    const auto entries = trmtest::run(
        {trmtest::python(), "-c",
         "import sys,zipfile\nfor i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
         " utf8=bool(i.flag_bits&0x800)\n"
         " print(i.filename.encode('utf-8' if utf8 else 'cp437').hex(), int(utf8), i.file_size)",
         files[0].string()});
    ASSERT_EQ(entries.exitCode, 0) << entries.output;
    EXPECT_NE(entries.output.find("636166e92e706466 0 " + std::to_string(content(latin1).size())), std::string::npos)
        << entries.output;
}

// The zips of the file manager's actions are as private as the most private file they hold, and
// so are the copies they are made of: another user who may not read a file does not read it out
// of the zip either. The zip beside the originals is named in Save As (Return takes the name
// offered); the mailed one lies in the run's work folder with the copies.
TEST_F(EndToEndTest, ExplorerZipsAreAsPrivateAsTheFilesTheyHold) {
    using P = std::filesystem::perms;
    std::filesystem::permissions(work.path(), P::owner_all | P::group_exec | P::others_exec);
    const std::pair<const char*, mode_t> modes[] = {{"a.jpg", 0600}, {"b.docx", 0640}, {"c.pdf", 0644}};
    std::vector<std::u16string> files;
    for (const auto& [name, mode] : modes) {
        files.push_back(put(std::string("docs/") + name, std::string(50000, 'x')));
        ASSERT_EQ(::chmod(qvutils::toUTF8(files.back()).c_str(), mode), 0);
    }
    const auto modeOf = [](const std::filesystem::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    };

    std::vector<std::u16string> arguments{u"/shellzip+email"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    EXPECT_EQ(trimora(arguments), 235) << output; // mailed zipped (1003)
    const auto mailed = attached();
    ASSERT_EQ(mailed.size(), 1u);
    EXPECT_EQ(modeOf(mailed[0]), 0600u);
    const auto workFolder = mailed[0].parent_path().parent_path();
    for (const auto& [name, mode] : modes)
        EXPECT_EQ(modeOf(workFolder / name), mode) << name;

    if (!trmtest::haveProgram("xvfb-run") || !trmtest::haveProgram("xdotool"))
        GTEST_SKIP() << "xvfb-run and xdotool answer Save As (scripts/install-deps installs them)";
    arguments[0] = u"/shellzip";
    const auto result = trimoraPressingReturnIn("^Save", arguments);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const auto zip = work.path() / "docs/a.zip";
    EXPECT_EQ(modeOf(zip), 0600u);
    const auto stranger = [](std::vector<std::string> command) {
        command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        return trmtest::run(command).exitCode == 0;
    };
    EXPECT_TRUE(stranger({"cat", qvutils::toUTF8(files[2])})) << "c.pdf is everyone's";
    EXPECT_FALSE(stranger({"unzip", "-p", zip.string(), "a.jpg"})) << "another user read a.jpg out of the zip";
    EXPECT_TRUE(isWholeZip(wide(zip)));
}

// Ended from outside (SIGTERM, SIGINT, a logout's SIGHUP), the program removes what it made for the
// run: its temporary files and the work folder with the copies of the user's files. It is held
// (SIGSTOP) at a moment one of them exists, so that the signal finds it, then signalled and let go
// on. The user's own files stay whole.
TEST_F(EndToEndTest, ASignalEndsTheProgramWithoutLeavingCopiesOrTemporaryFiles) {
    TRM_REQUIRE_CORPUS("office");
    const std::string deck = "office/KEY02.pptx";
    struct Case {
        const char* name;
        int signal;
        const char* leftover;
    };
    for (const Case& c : {Case{"an Explorer zip waiting in Save As, with its work folder", SIGTERM, "TRM"},
                          Case{"a Notes run optimising, with its temporary files", SIGINT, "trm"},
                          Case{"a Notes run, the session ending", SIGHUP, "trm"}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(work.path() / "mail");
        std::vector<std::u16string> files;
        for (int i = 0; i < 6; ++i)
            files.push_back(put("mail/deck" + std::to_string(i) + ".pptx", trmtest::readFile(trmtest::corpusDir() / deck)));
        std::vector<std::string> argv{"Trimora"};
        if (std::string(c.leftover) == "TRM") {
            argv.push_back("/shellzip");
            for (const auto& file : files)
                argv.push_back(qvutils::toUTF8(file));
        } else {
            argv.insert(argv.end(), {"/notes", qvutils::toUTF8(listFile(files))});
        }
        os::ChildProcess program;
        ASSERT_EQ(program.start(TRIMORA_PROGRAM, argv, false, true), os::ERROR_SUCCESS_);
        ASSERT_TRUE(trmtest::signalWhileFolderHolds(program.pid(), work.path() / "tmp", c.leftover, c.signal))
            << "nothing of the run seen";
        os::ProcessResult result;
        ASSERT_TRUE(program.wait(30000, result));
        EXPECT_FALSE(result.exited);
        EXPECT_EQ(result.signal, c.signal);
        EXPECT_FALSE(trmtest::folderHolds(work.path() / "tmp", "trm")); // Qt's own runtime folder may stay
        EXPECT_FALSE(trmtest::folderHolds(work.path() / "tmp", "TRM"));
        for (const auto& file : files)
            EXPECT_TRUE(isWholeZip(file)) << qvutils::toUTF8(file);
        std::size_t inMail = 0;
        for (const auto& entry : std::filesystem::directory_iterator(work.path() / "mail"))
            inMail += entry.is_regular_file();
        EXPECT_EQ(inMail, files.size()); // nothing beside them
    }
}

} // namespace
