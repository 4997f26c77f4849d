/*
 * Gives each test its own environment under root() and the tools to launch programs in it and see
 * what they received. SetUp saves and clears the listed variables before pointing the
 * configuration and temporary folders into root(), and TearDown puts the old values back. Launch
 * records are numbered by runs_, which ties standIn() to waitForRecord(). Mail is caught by a
 * script placed first in PATH, and runAsUser() runs commands as another user once setUpUser() has
 * prepared that user's home.
 */
#include "LaunchTest.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "launcher/InstalledExePath.h"
#include "platform/os/Text.h"
#include "platform/registry/Key.h"
#include "platform/registry/ValueBytes.h"

namespace fs = std::filesystem;

namespace {

// A variable that a test sets but that is not listed here would leak into the tests after it. PATH
// is handled apart through savedPath_, since programs must still be found while a test runs.
const char* const kVariables[] = {"HOME",
                                  "XDG_CONFIG_HOME",
                                  "XDG_CONFIG_DIRS",
                                  "XDG_DATA_HOME",
                                  "XDG_DESKTOP_DIR",
                                  "TMPDIR",
                                  "TRM_STANDIN_RECORD",
                                  "TRM_STANDIN_EXIT",
                                  "TRM_STANDIN_SIGNAL",
                                  "TRM_STANDIN_SLEEP_MS",
                                  "TRM_STANDIN_TRUNCATE",
                                  "TRM_STANDIN_ZIP",
                                  "TRM_STANDIN_UNZIPPED",
                                  "DISPLAY",
                                  "QT_QPA_PLATFORM",
                                  "XDG_RUNTIME_DIR",
                                  "WAYLAND_DISPLAY"};

// Serves as both user and group id, kept as text because it goes into command lines.
constexpr const char* kUser = "65534";

} // namespace

void LaunchTest::SetUp() {
    for (const char* name : kVariables) {
        const char* old = std::getenv(name);
        // Unset and empty are kept apart, so that TearDown removes a variable that did not exist
        // instead of leaving it empty.
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        ::unsetenv(name);
    }
    fs::create_directories(tempFolder());
    ::setenv("HOME", root().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root() / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root() / "machine").c_str(), 1);
    ::setenv("TMPDIR", tempFolder().c_str(), 1);
}

void LaunchTest::TearDown() {
    // Holds a value only if recordMail() changed PATH during the test.
    if (savedPath_)
        ::setenv("PATH", savedPath_->c_str(), 1);
    for (const auto& [name, value] : saved_)
        value ? (void)::setenv(name.c_str(), value->c_str(), 1) : (void)::unsetenv(name.c_str());
}

void LaunchTest::setUserExePath(const std::string& path) {
    setExePathValue(false, registry::REG_SZ, registry::szBytes(os::utf8ToUtf16Lenient(path)));
}

// Type and bytes are stored as given, so tests can plant malformed values. A failed ASSERT leaves
// only this method, and the calling test goes on.
void LaunchTest::setExePathValue(bool machine, std::uint32_t type, const std::string& bytes) {
    registry::Key key;
    ASSERT_EQ(registry::Key::createForTest(machine ? registry::RootKey::LocalMachine
                                                   : registry::RootKey::CurrentUser,
                                           installerKeyPath, key),
              os::ERROR_SUCCESS_);
    ASSERT_EQ(key.setValue(installerExePathValue, type, bytes), os::ERROR_SUCCESS_);
}

void LaunchTest::useDesktopProgram(const std::string& program) {
    // The per-user value is read before the machine's, so this program is found whatever the
    // machine value says.
    setUserExePath(program);
    recordMail();
}

void LaunchTest::recordMail() {
    fs::create_directories(root() / "run");
    fs::create_directories(root() / "bin");
    fs::permissions(root() / "run", fs::perms::owner_all); // Qt takes no other runtime folder
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_RUNTIME_DIR", (root() / "run").c_str(), 1);
    const fs::path mail = root() / "bin" / "xdg-email";
    // The script writes one argument per line to a ".part" file and then renames it, so a test
    // that finds the mail record never reads half of it.
    trmtest::writeFile(mail, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                 mailRecord().string() + ".part\" && mv \"" + mailRecord().string() + ".part\" \"" +
                                 mailRecord().string() + "\"\n");
    fs::permissions(mail, fs::perms::owner_all);
    // Done once per test: a second call would save the already changed PATH as the original, and
    // TearDown would restore the wrong one.
    if (!savedPath_) {
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        ::setenv("PATH", ((root() / "bin").string() + ":" + *savedPath_).c_str(), 1);
    }
}

std::vector<std::string> LaunchTest::attachedFiles() const {
    std::vector<std::string> attached;
    std::istringstream lines(trmtest::readFile(mailRecord()));
    // An attachment is the line right after an "--attach" line: "--attach" followed by "/t/a.pdf"
    // yields "/t/a.pdf".
    for (std::string line, previous; std::getline(lines, line); previous = line)
        if (previous == "--attach")
            attached.push_back(line);
    return attached;
}

// Every call moves the record to a new folder, record1, record2 and so on, so call it once per run
// and before the start. The child learns the folder from its inherited environment.
std::string LaunchTest::standIn() {
    ::setenv("TRM_STANDIN_RECORD", (root() / ("record" + std::to_string(++runs_))).c_str(), 1);
    return TRM_STANDIN_PROGRAM;
}

std::optional<LaunchTest::Record> LaunchTest::waitForRecord() const {
    const fs::path folder = root() / ("record" + std::to_string(runs_));
    for (int i = 0; i < 1000 && !fs::exists(folder / "done"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(folder / "done"))
        return std::nullopt;
    Record record;
    const std::string args = trmtest::readFile(folder / "args");
    // Each argument ends with a NUL, so empty ones are kept: "a", NUL, NUL gives "a" and "".
    for (std::size_t start = 0, end; (end = args.find('\0', start)) != std::string::npos; start = end + 1)
        record.args.push_back(args.substr(start, end - start));
    // Launches without a list file, such as "/addin", write no "list", and the field then keeps
    // its initial value.
    if (fs::exists(folder / "list"))
        record.list = trmtest::readFile(folder / "list");
    return record;
}

std::vector<std::string> LaunchTest::tempFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tempFolder()))
        names.push_back(entry.path().filename().string());
    return names;
}

std::vector<std::string> LaunchTest::listLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::u16string line;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The casts to unsigned char stop sign extension: the bytes DC 00 must give 0x00DC, where
        // a signed char would give 0xFFDC.
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (unit == u'\n') {
            lines.push_back(os::utf16EscapedToBytes(line).value_or("<not UTF-16>"));
            line.clear();
        } else {
            line += unit;
        }
    }
    // Text after the last line feed, or an odd byte, becomes an extra entry, so a comparison with
    // the expected lines fails instead of overlooking it.
    if (!line.empty() || bytes.size() % 2 != 0)
        lines.push_back("<unterminated>");
    return lines;
}

void LaunchTest::setUpUser() {
    // The skip returns from this method only; if a test body calls it, the code after the call
    // still runs.
    if (::getuid() != 0 || !trmtest::haveProgram("setpriv"))
        GTEST_SKIP() << "needs root and setpriv to run programs as another user";
    // The other user has to pass through root() to read the machine configuration below it;
    // writing stays with the owner.
    fs::permissions(root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    for (const char* folder : {".config", ".local/share", "run", "tmp"})
        fs::create_directories(userHome() / folder);
    fs::permissions(userHome() / "run", fs::perms::owner_all); // Qt takes no other runtime folder
    // Comes last because the folders above were created by root, and the other user could not
    // write to them otherwise.
    giveUserTheirHome();
}

// Call it again after a test adds files to that home, since new ones belong to root.
void LaunchTest::giveUserTheirHome() {
    trmtest::run({"chown", "-R", std::string(kUser) + ":" + kUser, userHome().string()});
}

trmtest::CommandResult LaunchTest::runAsUser(const std::vector<std::string>& command) const {
    const char* path = std::getenv("PATH");
    // env -i empties the environment, so variables set in the test, the TRM_STANDIN_ ones
    // included, do not reach the command.
    std::vector<std::string> argv{"setpriv", "--reuid=" + std::string(kUser), "--regid=" + std::string(kUser),
                                  "--clear-groups", "env", "-i", "PATH=" + std::string(path ? path : "/usr/bin:/bin"),
                                  "HOME=" + userHome().string(), "XDG_CONFIG_HOME=" + (userHome() / ".config").string(),
                                  "XDG_CONFIG_DIRS=" + (root() / "machine").string(),
                                  "XDG_DATA_HOME=" + (userHome() / ".local/share").string(),
                                  "XDG_RUNTIME_DIR=" + (userHome() / "run").string(),
                                  "TMPDIR=" + (userHome() / "tmp").string(), "QT_QPA_PLATFORM=offscreen"};
    // The command directly follows env's assignments, so leading NAME=VALUE entries in it are
    // taken as further variables.
    argv.insert(argv.end(), command.begin(), command.end());
    return trmtest::run(argv);
}
