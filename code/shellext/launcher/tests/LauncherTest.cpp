#include <chrono>
#include <csignal>
#include <sys/stat.h>

#include "LaunchTest.h"
#include "launcher/AttachmentFolder.h"
#include "launcher/DesktopProcess.h"
#include "launcher/InstalledExePath.h"
#include "launcher/ListFile.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "platform/registry/RegistryTypes.h"
#include "platform/registry/ValueBytes.h"

namespace {

using registry::REG_DWORD;
using registry::REG_EXPAND_SZ;
using registry::REG_SZ;

// Text that cannot be converted becomes a visible marker, so a comparison fails with a readable
// message instead of throwing.
std::string utf8(const std::u16string& text) {
    return os::utf16ToUtf8(text).value_or("<bad>");
}

class InstalledExePathTest : public LaunchTest {};
class AttachmentFolderTest : public LaunchTest {};

TEST_F(InstalledExePathTest, PerUserValueFirstThenMachineValue) {
    const std::u16string machine = u"/opt/trimora/bin/Trimora";
    // With its NUL this makes 1024 units, or 2048 bytes, exactly the reader's buffer; one more
    // character no longer fits.
    const std::string longPath(1023, 'a');
    struct Case {
        const char* what;
        std::optional<std::pair<std::uint32_t, std::string>> user;
        std::u16string expected;
    };
    // The two malformed texts fail for different reasons. The 4 bytes are the units "/" and "x"
    // with no NUL unit after them. The 7 bytes do hold a NUL unit, but a single byte follows it,
    // so only the odd length rules them out. Both leave the decision to the machine value.
    const Case cases[] = {
        {"per-user value wins", {{REG_SZ, registry::szBytes(u"/home/u/Trimora")}}, u"/home/u/Trimora"},
        {"no per-user value", std::nullopt, machine},
        {"an empty per-user value decides", {{REG_SZ, ""}}, u""},
        {"a per-user empty text decides", {{REG_SZ, registry::szBytes(u"")}}, u""},
        {"a DWORD is skipped", {{REG_DWORD, registry::dwordBytes(7)}}, machine},
        {"no terminating NUL", {{REG_SZ, std::string("/\0x\0", 4)}}, machine},
        {"odd byte count", {{REG_SZ, std::string("/\0x\0\0\0\0", 7)}}, machine},
        {"REG_EXPAND_SZ is not expanded",
         {{REG_EXPAND_SZ, registry::szBytes(u"$HOME/%USERPROFILE%/T")}},
         u"$HOME/%USERPROFILE%/T"},
        {"1023 characters fit",
         {{REG_SZ, registry::szBytes(os::utf8ToUtf16Lenient(longPath))}},
         os::utf8ToUtf16Lenient(longPath)},
        {"1024 characters do not",
         {{REG_SZ, registry::szBytes(os::utf8ToUtf16Lenient(longPath + "a"))}},
         machine},
        {"text after a NUL is dropped", {{REG_SZ, registry::szBytes(std::u16string(u"/a\0/b", 5))}}, u"/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the per-user value of the previous case, which would otherwise decide in the case
        // that sets none.
        std::filesystem::remove_all(root() / "config");
        setExePathValue(true, REG_SZ, registry::szBytes(machine));
        if (c.user)
            setExePathValue(false, c.user->first, c.user->second);
        EXPECT_EQ(utf8(readInstalledExePath()), utf8(c.expected));
    }
}

TEST_F(InstalledExePathTest, NeitherHiveFallsBackToTheBuildTree) {
    // A DWORD does not decide, and no per-user value is set, so both hives are passed over. The
    // fallback then applies because the test program itself runs from the build tree.
    setExePathValue(true, REG_DWORD, registry::dwordBytes(1));
    EXPECT_EQ(readInstalledExePath(), os::utf8ToUtf16Lenient(TRM_BUILD_TREE_DESKTOP_PROGRAM));
}

class ListFileTest : public LaunchTest {};

TEST_F(ListFileTest, Utf16LinesEachEndedByALineFeed) {
    // Covers characters beyond ASCII, one that needs a surrogate pair, and quotes, shell signs and
    // the word ENDINPUT inside a path, which must all be stored as plain text.
    const std::vector<std::u16string> paths{u"/home/u/Q3 Report.PDF",
                                            u"/tmp/\u00dcbersicht \u65e5\u672c/\U0001F600.pptx",
                                            u"/a/\"quoted\" $(x) ENDINPUT"};
    std::u16string path;
    ASSERT_EQ(createListFile(paths, path), os::ERROR_SUCCESS_);
    const std::string name = std::filesystem::path(utf8(path)).filename().string();
    EXPECT_EQ(std::filesystem::path(utf8(path)).parent_path(), tempFolder());
    EXPECT_EQ(name.substr(0, 3), "qvs");
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    struct stat st {};
    ASSERT_EQ(::stat(utf8(path).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // the paths are nobody else's business

    std::string expected;
    // Built by hand, low byte first, so the check does not lean on the conversion it tests: the
    // line feed becomes 0A 00.
    for (const auto& p : paths)
        for (char16_t unit : p + u"\n")
            expected += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    EXPECT_EQ(trmtest::readFile(utf8(path)), expected); // no BOM, no CR, no terminator
}

TEST_F(ListFileTest, RefusesLinesThatWouldSplitAndLeavesNothingOnFailure) {
    // The explicit length 4 keeps the "b" after the embedded NUL; without it the text would end at
    // "/a" and be accepted.
    for (const std::u16string& bad :
         {std::u16string(u"/a\nb.pdf"), std::u16string(u"/a\rb.pdf"), std::u16string(u"/a\0b", 4)}) {
        // Starts non-empty so that the check below proves the call cleared it.
        std::u16string path = u"x";
        // The good line comes first, which shows that the whole list is checked and not just its
        // start.
        EXPECT_EQ(createListFile({u"/ok.pdf", bad}, path), os::ERROR_INVALID_PARAMETER);
        EXPECT_TRUE(path.empty());
    }
    std::u16string path;
    os::injectFault(os::FaultPoint::CreateTempFile, EACCES);
    EXPECT_EQ(createListFile({u"/ok.pdf"}, path), os::ERROR_ACCESS_DENIED);
    // This fault strikes after the temporary file exists, so the empty folder checked at the end
    // proves that the unfinished file was deleted.
    os::injectFault(os::FaultPoint::Write, ENOSPC);
    EXPECT_EQ(createListFile({u"/ok.pdf"}, path), os::ERROR_DISK_FULL);
    os::clearFaults();
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(tempFiles().empty());
}

class DesktopProcessTest : public LaunchTest {};

TEST_F(DesktopProcessTest, ExitStatusesMapBackToTheDesktopProgramsCodes) {
    // 232 and 236 lie just outside the mapped range of 233 to 235 and must come back unchanged.
    const std::pair<int, int> cases[] = {{0, 0}, {233, 1001}, {234, 1002}, {235, 1003},
                                         {1, 1}, {232, 232},  {236, 236},  {255, 255}};
    for (const auto& [status, code] : cases) {
        SCOPED_TRACE(status);
        ::setenv("TRM_STANDIN_EXIT", std::to_string(status).c_str(), 1);
        DesktopProcess process;
        ASSERT_TRUE(process.start(os::utf8ToUtf16Lenient(standIn()), {u"/notes", u"/tmp/list"}));
        EXPECT_EQ(process.wait(), std::optional<int>(code));
    }
    ::setenv("TRM_STANDIN_SIGNAL", std::to_string(SIGKILL).c_str(), 1);
    DesktopProcess killed;
    ASSERT_TRUE(killed.start(os::utf8ToUtf16Lenient(standIn()), {}));
    EXPECT_EQ(killed.wait(), std::nullopt);           // no exit code
    EXPECT_EQ(DesktopProcess().wait(), std::nullopt); // never started
}

TEST_F(DesktopProcessTest, ArgumentsArriveUnchangedAndUnsplit) {
    // The empty argument must survive as an argument of its own, and the quotes, spaces and shell
    // signs must not be interpreted on the way.
    const std::vector<std::u16string> args{u"/hwnd=00000000DEADBEEF", u"/outlook",
                                           u"/tmp/my \"list\" /shellzip.tmp", u"",
                                           u"\u00e9\U0001F600 $(rm -rf x);"};
    DesktopProcess process;
    // Kept in a variable because each standIn() call names a new record folder; a second call
    // would make waitForRecord() look in a folder this run never wrote.
    const std::string program = standIn();
    ASSERT_TRUE(process.start(os::utf8ToUtf16Lenient(program), args));
    EXPECT_EQ(process.wait(), 0);
    const auto record = waitForRecord();
    ASSERT_TRUE(record);
    // The first recorded argument is the program's path, which startChild puts in front of the
    // given ones.
    std::vector<std::string> expected{program};
    for (const auto& a : args)
        expected.push_back(utf8(a));
    EXPECT_EQ(record->args, expected);
}

TEST_F(DesktopProcessTest, WaitingInSlicesServesTheHostMeanwhile) {
    ::setenv("TRM_STANDIN_SLEEP_MS", "300", 1);
    ::setenv("TRM_STANDIN_EXIT", "235", 1);
    DesktopProcess process;
    ASSERT_TRUE(process.start(os::utf8ToUtf16Lenient(standIn()), {}));
    int pumped = 0;
    // 300 ms in slices of 20 ms gives about 15 calls; the bounds below leave wide room for a slow
    // machine.
    EXPECT_EQ(process.wait(std::chrono::milliseconds(20), [&] { ++pumped; }), 1003);
    EXPECT_GE(pumped, 1);
    EXPECT_LE(pumped, 100); // slept between looks, no busy loop
}

TEST_F(DesktopProcessTest, AProgramThatCannotStartIsReported) {
    DesktopProcess process;
    EXPECT_FALSE(process.start((root() / "missing/Trimora").u16string(), {u"/files", u"x"}));
    EXPECT_FALSE(DesktopProcess::startDetached(u"", {}));
    EXPECT_FALSE(DesktopProcess::startDetached(u"Trimora", {})); // never searched in PATH
    // A lone high surrogate is not valid UTF-16. The program itself exists, so only the argument
    // can make this start fail.
    EXPECT_FALSE(DesktopProcess::startDetached(os::utf8ToUtf16Lenient(standIn()),
                                               {std::u16string(1, char16_t(0xD800))}));
}

TEST_F(DesktopProcessTest, ADetachedStartReturnsAtOnce) {
    ::setenv("TRM_STANDIN_SLEEP_MS", "2000", 1);
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        DesktopProcess::startDetached(os::utf8ToUtf16Lenient(standIn()), {u"/addin", u"/home/u/a.docx"}));
    // The child sleeps 2000 ms, so returning within 1000 ms shows that nobody waited for it.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
    const auto record = waitForRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args.at(1), "/addin");
}

// A folder an add-in's run left behind (its host ended during the run) goes with the next run a
// day later; a younger one, another prefix's or another name's stays.
TEST_F(AttachmentFolderTest, FoldersLeftADayAgoAreRemovedByTheNextRun) {
    // One hour past the 24-hour limit that create() applies.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(25);
    // Only the first name meets every condition: "trmoutlook", then exactly six letters or digits,
    // and old enough. The second is too young, the third has another prefix, and the last has
    // seven characters after the prefix.
    for (const char* name : {"trmoutlookA1b2C3", "trmoutlookYoung1", "trmnotesA1b2C3", "trmoutlookA1b2C3x"}) {
        std::filesystem::create_directories(tempFolder() / name / "0");
        trmtest::writeFile(tempFolder() / name / "0" / "report.pdf", "x");
        // Set after the contents are made, because creating an entry in a folder renews the
        // folder's modification time.
        if (std::string(name) != "trmoutlookYoung1")
            std::filesystem::last_write_time(tempFolder() / name, old);
    }
    AttachmentFolder folder;
    ASSERT_EQ(folder.create(u"trmoutlook"), os::ERROR_SUCCESS_);
    EXPECT_FALSE(std::filesystem::exists(tempFolder() / "trmoutlookA1b2C3"));
    for (const char* name : {"trmoutlookYoung1", "trmnotesA1b2C3", "trmoutlookA1b2C3x"})
        EXPECT_TRUE(std::filesystem::exists(tempFolder() / name / "0" / "report.pdf")) << name;
    EXPECT_TRUE(std::filesystem::is_directory(os::nativePath(folder.path())));
}

} // namespace
