#include "Isolation.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/LiveTemporary.h"
#include "platform/os/Process.h"
#include "utils/Sanitizers.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The children's temporary files go to a folder of the test's own.
class IsolationTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old;
        fs::create_directory(tmp);
        fs::create_directory(out);
        ::setenv("TMPDIR", tmp.c_str(), 1);
    }
    void TearDown() override {
        os::clearFaults();
        if (oldTmp_) ::setenv("TMPDIR", oldTmp_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
    static std::size_t filesIn(const fs::path& folder) {
        return static_cast<std::size_t>(std::distance(fs::recursive_directory_iterator(folder), fs::recursive_directory_iterator()));
    }

    trmtest::TempDir dir;
    fs::path tmp = dir / "tmp";
    fs::path out = dir / "out";
    std::optional<std::string> oldTmp_;
};

// Stand-in children: shell commands given the child's folder as $1.
std::function<std::vector<std::string>(const std::string&)> shell(const std::string& command) {
    return [command](const std::string& folder) { return std::vector<std::string>{"sh", "-c", command, "sh", folder}; };
}

// A child that leaves a temporary file behind when it ends: killed at its time-out, or crashing.
TEST_F(IsolationTest, NothingOfAKilledOrCrashedChildIsLeftBehind) {
    const std::string leave = "head -c 100000 /dev/zero > \"$1/trm1.tmp\"; ";
    const Outcome killed = runIsolated("/bin/sh", shell(leave + "exec sleep 30"), (out / "a.pptx").string(), 1);
    EXPECT_EQ(killed.text, "time-out after 1 s");
    const Outcome crashed = runIsolated("/bin/sh", shell(leave + "kill -ABRT $$"), (out / "b.pptx").string(), 60);
    EXPECT_EQ(crashed.text.rfind("crash: signal 6", 0), 0u) << crashed.text;
    const Outcome silent = runIsolated("/bin/sh", shell(leave), (out / "c.pptx").string(), 60);
    EXPECT_EQ(silent.text, "crash: no result from the child");
    EXPECT_EQ(filesIn(tmp), 0u);
    EXPECT_EQ(filesIn(out), 0u);
}

// A result is placed only whole: a disk that fills while it is copied leaves no truncated file.
TEST_F(IsolationTest, OnlyWholeResultsReachTheOutputFolder) {
    const auto writeResult = shell("head -c 200000 /dev/zero > \"$1/result\" && printf '200000\\noptimised' > \"$1/outcome\"");
    const Outcome done = runIsolated("/bin/sh", writeResult, (out / "done.pptx").string(), 60);
    EXPECT_EQ(done.outputBytes, 200000);
    EXPECT_EQ(done.text, "optimised");
    EXPECT_EQ(fs::file_size(out / "done.pptx"), 200000u);

    os::injectFault(os::FaultPoint::Write, ENOSPC, 1000);
    const Outcome full = runIsolated("/bin/sh", writeResult, (out / "full.pptx").string(), 60);
    os::clearFaults();
    EXPECT_EQ(full.outputBytes, -1);
    EXPECT_EQ(full.text.rfind("failed: the output cannot be written (", 0), 0u) << full.text;
    EXPECT_EQ(filesIn(out), 1u);  // done.pptx only
    EXPECT_EQ(filesIn(tmp), 0u);
}

// The child is the measuring program started afresh: whatever lock another thread of the parent
// holds when a child starts (here the temporary-file registry's, taken over and over) is not the
// child's, so every child ends with its outcome instead of waiting for that lock forever (a forked
// child hung about one time in six).
TEST_F(IsolationTest, ChildrenDoNotInheritTheLocksOfOtherThreads) {
    trmtest::writeFile(dir / "notes.txt", "no picture in here");
    const std::string notes = (dir / "notes.txt").string();
    std::atomic<bool> stop{false};
    std::thread registering([&stop] {
        while (!stop)
            os::LiveTemporary held(u"/nonexistent/trm0.tmp", os::LiveTemporary::Kind::File);
    });
    const auto child = [&notes](const std::string& folder) {
        return std::vector<std::string>{TRIMORA_BENCH_PATH, "--child", folder, "--", notes};
    };
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(runIsolated(TRIMORA_BENCH_PATH, child, (out / "notes.txt").string(), 30).text,
                  "failed: File type not supported.")
            << i;
    stop = true;
    registering.join();
    EXPECT_EQ(filesIn(tmp), 0u);
}

// A file the optimiser refuses says why, in the desktop program's words.
TEST_F(IsolationTest, RefusalsQuoteTheMessage) {
    trmtest::writeFile(dir / "damaged.pdf", "%PDF-1.4\nnothing else\n");
    const std::string file = (dir / "damaged.pdf").string();
    for (const std::vector<std::string>& argv : {std::vector<std::string>{TRIMORA_BENCH_PATH, file},
                                                 std::vector<std::string>{TRIMORA_BENCH_PATH, "--isolate", file}}) {
        const trmtest::CommandResult r = trmtest::run(argv);
        EXPECT_NE(r.output.find(",failed: Unable to open file"), std::string::npos) << r.output;
    }
}

// Outcomes in the program's words: a recognised tag is a skip, a compound file that cannot be read
// is damaged, a photo left for its metadata is not reduced (not failed), and a path given relative
// to the working folder reaches the Word re-save whole (a stand-in "soffice" on PATH copies the
// document and notes what it was given).
TEST_F(IsolationTest, OutcomesSayWhatHappenedAndRelativePathsWork) {
    TRM_REQUIRE_CORPUS("office");
    TRM_REQUIRE_CORPUS("images");
    fs::create_directory(dir / "bin");
    trmtest::writeFile(dir / "bin/soffice", "#!/bin/sh\n"
                                            "for a; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; done\n"
                                            "echo \"$a\" >> \"$(dirname \"$0\")/given\"\n"
                                            "base=$(basename \"$a\"); mkdir -p \"$out\"; cp \"$a\" \"$out/${base%.*}.doc\"\n");
    fs::permissions(dir / "bin/soffice", fs::perms::owner_all);
    fs::copy_file(trmtest::corpusDir("office") / "GaiaTest.doc", dir / "foreign.doc"); // needs a re-save
    fs::copy_file(trmtest::corpusDir("images") / "Neddy_Flyer_ft_HeatherRyan.jpg", dir / "photo.jpg");
    trmtest::writeFile(dir / "damaged.ppt", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(1000, '\0'));
    std::string comments;
    for (int i = 0; i < 1001; ++i)
        comments += std::string("\xFF\xFE\x00\x03x", 5);
    std::string commented = trmtest::readFile(dir / "photo.jpg");
    commented.insert(2, comments);
    trmtest::writeFile(dir / "commented.jpg", commented);
    const trmtest::CommandResult r = trmtest::run(
        {"sh", "-c", "cd \"$1\" && PATH=\"$1/bin:$PATH\" && \"$2\" --out out foreign.doc photo.jpg damaged.ppt commented.jpg && \"$2\" out/photo.jpg",
         "sh", dir.path().string(), TRIMORA_BENCH_PATH});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(trmtest::readFile(dir / "bin/given"), (dir / "foreign.doc").string() + "\n");
    EXPECT_NE(r.output.find("\nforeign.doc,Word 97-2003,"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("resave file"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(",failed: File is damaged and cannot be read.\r\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(",not reduced: Picture left as it is: it carries more metadata"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nout/photo.jpg,JPEG,"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(",skipped: File already optimized by Trimora.\r\n"), std::string::npos) << r.output;
}

// With --as-desktop a file ends as in the desktop program: its result carries the tag, and a
// tagged file is skipped. Without it, a tagged file is optimised again and a result is untagged.
TEST_F(IsolationTest, AsTheDesktopProgramResultsAreTaggedAndTaggedFilesSkipped) {
    TRM_REQUIRE_CORPUS("office");
    const std::string deck = (trmtest::corpusDir("office") / "43781.ppt").string();
    const auto bench = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), TRIMORA_BENCH_PATH);
        const trmtest::CommandResult r = trmtest::run(arguments);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    };
    EXPECT_NE(bench({"--as-desktop", "--out", (out / "desktop").string(), deck}).find(",optimised\r\n"), std::string::npos);
    EXPECT_NE(bench({"--out", (out / "plain").string(), deck}).find(",optimised\r\n"), std::string::npos);
    const std::string tagged = (out / "desktop/43781.ppt").string();
    const std::string untagged = (out / "plain/43781.ppt").string();
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--as-desktop", tagged}, ",skipped: File already optimized by Trimora.\r\n"},
        {{tagged}, ",not reduced\r\n"},
        {{"--as-desktop", untagged}, ",not reduced\r\n"},
    };
    for (const auto& [arguments, outcome] : cases) {
        const std::string output = bench(arguments);
        EXPECT_NE(output.find(outcome), std::string::npos) << output;
    }
}

// Stopped from outside, the measuring program leaves nothing in the temporary folder. It is held
// (SIGSTOP) at a moment one of its temporary files (or, with --isolate, its child's folder) exists,
// so that the signal finds one, then signalled and let go on.
TEST_F(IsolationTest, ASignalFromOutsideLeavesNoTemporaryFileOrFolder) {
    TRM_REQUIRE_CORPUS("office");
    const std::string deck = (trmtest::corpusDir() / "office/KEY02.pptx").string();
    struct Case {
        const char* name;
        bool isolate;
        int signal;
        const char* leftover;
    };
    for (const Case& c : {Case{"SIGTERM", false, SIGTERM, "trm"}, Case{"SIGINT", false, SIGINT, "trm"},
                          Case{"SIGTERM, --isolate", true, SIGTERM, "trimora-bench-"}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(out);
        fs::create_directory(out);
        // The rows go to /dev/null; exec keeps the process number.
        std::vector<std::string> argv{"sh", "-c", "exec \"$@\" > /dev/null", "sh", TRIMORA_BENCH_PATH, "--out",
                                      out.string()};
        if (c.isolate)
            argv.push_back("--isolate");
        argv.insert(argv.end(), 50, deck);
        os::ChildProcess bench;
        ASSERT_EQ(bench.start("/bin/sh", argv, false), os::ERROR_SUCCESS_);
        ASSERT_TRUE(trmtest::signalWhileFolderHolds(bench.pid(), tmp, c.leftover, c.signal)) << "no temporary file seen";
        os::ProcessResult result;
        ASSERT_TRUE(bench.wait(30000, result));
        EXPECT_FALSE(result.exited);
        EXPECT_EQ(result.signal, c.signal);
        EXPECT_EQ(filesIn(tmp), 0u);
    }
}

// The program's exit status, what it printed and its peak memory with its children's (in KB, as
// /usr/bin/time -v reports it).
struct Measured {
    int exitCode = -1;
    std::string output;
    long peakKilobytes = 0;
};

Measured measure(const std::vector<std::string>& argv, const fs::path& outputFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Measured m;
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return m;
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m.output = trmtest::readFile(outputFile);
    m.peakKilobytes = usage.ru_maxrss;
    return m;
}

// Packages built to exhaust the engine (hostile files of a few hundred KB to 26 MB) end within
// the bounds every file keeps, 30 s and 500 MB, refused with the desktop program's words: one
// element with 200,000 attributes, ten million tiny elements in one part, 200,000 zip entries.
TEST_F(IsolationTest, HostilePackagesAreRefusedWithinTheBounds) {
    const std::vector<std::string> names{"attributes-200k.pptx", "tiny-paragraphs.docx", "many-entries.pptx"};
    std::vector<std::string> make{trmtest::python(), (trmtest::sourceDir() / "tests/hostile/make_hostile_files.py").string(),
                                  dir.path().string()};
    make.insert(make.end(), names.begin(), names.end());
    const trmtest::CommandResult made = trmtest::run(make);
    ASSERT_EQ(made.exitCode, 0) << made.output;
#ifdef TRM_ADDRESS_SANITIZER
    const std::string timeout = "300"; // several times slower, and no memory figure to compare
#else
    const std::string timeout = "30";
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Measured m = measure({TRIMORA_BENCH_PATH, "--isolate", "--timeout", timeout, "--out", out.string(),
                                    (dir / name).string()},
                                   dir / "rows.csv");
        EXPECT_EQ(m.exitCode, 0);
        EXPECT_NE(m.output.find(",failed: File is too large or too complex to be optimized.\r\n"), std::string::npos)
            << m.output;
#ifndef TRM_ADDRESS_SANITIZER
        EXPECT_LT(m.peakKilobytes, 500 * 1024);
#endif
    }
    EXPECT_EQ(filesIn(out), 0u);
    EXPECT_EQ(filesIn(tmp), 0u);
}

// A file whose name is not UTF-8 (Latin-1) is found and optimised; its row shows the name with a
// replacement character, and the output keeps the name's bytes.
TEST_F(IsolationTest, ANameThatIsNotUtf8IsOptimised) {
    TRM_REQUIRE_CORPUS("images");
    const fs::path photo = dir / "caf\xE9.jpg";
    fs::copy_file(trmtest::corpusDir() / "images/Neddy_Flyer_ft_HeatherRyan.jpg", photo);
    const trmtest::CommandResult r = trmtest::run({TRIMORA_BENCH_PATH, "--out", out.string(), photo.string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("caf\uFFFD.jpg,JPEG,"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("not recognised"), std::string::npos) << r.output;
    ASSERT_TRUE(fs::exists(out / "caf\xE9.jpg")) << r.output;
    EXPECT_LT(fs::file_size(out / "caf\xE9.jpg"), fs::file_size(photo));
}

} // namespace
