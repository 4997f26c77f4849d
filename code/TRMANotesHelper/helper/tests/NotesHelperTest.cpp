/*
 * Checks argument splitting, version order, the search for notes.ini and the install and uninstall
 * runs on real files and registry keys. A test of the runs writes a notes.ini below root(), makes
 * it findable through the registry, a shortcut or a client folder, runs the tool, and then
 * compares the file's bytes and the user's record. Runs go through NotesAddinInstaller in this
 * process, or through the program TRM_NOTES_HELPER where its output, exit code or another user
 * matters. NotesHelperTest prepares the machine's keys, which a run needs before it can succeed,
 * and NotesHelperAsUserTest adds an ordinary user. Several tests change file owners, so they have
 * to run as root.
 */
#include <cerrno>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "LaunchTest.h"
#include "NotesIniText.h"
#include "ShellLinkWriter.h"
#include "TRMANotesHelper/helper/CommandLine.h"
#include "TRMANotesHelper/helper/NotesAddinInstaller.h"
#include "TRMANotesHelper/helper/NotesIniDiscovery.h"
#include "TRMANotesHelper/helper/NotesVersionOrder.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Files.h"
#include "platform/registry/Key.h"
#include "platform/registry/ValueBytes.h"

namespace fs = std::filesystem;
using Installer = NotesAddinInstaller;

namespace {

const std::u16string kUsersKey = u"SOFTWARE\\Alderwyn\\Trimora\\NotesUsers";
// Compared as text in the "AddinMenus" entry; the tests here do not create a file at this path.
const std::string kAddin = "/opt/trimora/libTRMMenuAddin.so";

std::u16string wide(const fs::path& p) { return os::fromNativePath(p.string()); }

// A file written again through a temporary sibling gets a new inode.
ino_t inodeOf(const fs::path& p) {
    struct stat st {};
    // 0 stands for a failed stat, so two missing files would compare equal; use it on files that
    // exist.
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(NotesCommandLineTest, SplitsLikeTheClient) {
    // Quotes join with the text beside them, so a"b c"d is one argument, and an open quote runs to
    // the end of the text. An empty quoted argument is kept when another follows but dropped at
    // the end, as the fourth and the last case show.
    const std::pair<std::u16string, std::vector<std::u16string>> cases[] = {
        {u"", {}},
        {u"  a  b\t", {u"a", u"b"}},
        {u"a\"b c\"d", {u"ab cd"}},
        {u"\"\" x", {u"", u"x"}},
        {u"\"=C:\\My Notes\\notes.ini\"", {u"=C:\\My Notes\\notes.ini"}},
        {u"\"open", {u"open"}},
        {u"\"\"", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(splitCommandLine(text), expected);
}

TEST(NotesVersionOrderTest, NewestVersionFirstByNumber) {
    // "9.0" and "09.0" are equal by value, so they must come out in the order given here. "9" has
    // fewer parts and follows them, and "beta" is no number and comes last.
    std::vector<std::u16string> names{u"8.5", u"10.0", u"9.0", u"beta", u"9", u"9.0.1", u"09.0"};
    sortNewestVersionFirst(names);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"10.0", u"9.0.1", u"9.0", u"09.0", u"9", u"8.5", u"beta"}));
}

// Fixture for the runs: its set-up leaves a machine on which the add-in is installed but no user
// is recorded, and the helpers add notes.ini files, registry values and shortcuts to it.
class NotesHelperTest : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        registry::Key key;
        // The installer opens "NotesUsers" but does not create it, so without this key a run would
        // end with NoUsersKey.
        ASSERT_EQ(registry::Key::createForTest(registry::RootKey::LocalMachine, kUsersKey, key), os::ERROR_SUCCESS_);
        setMachine(u"SOFTWARE\\Alderwyn\\Trimora", u"NotesAddinPath", registry::szBytes(os::fromNativePath(kAddin)));
    }
    // Takes the value's raw bytes, so callers encode text with szBytes first. A failed ASSERT
    // leaves this helper but not the calling test, which goes on with the failure noted.
    static void setMachine(std::u16string_view key, std::u16string_view name, const std::string& data) {
        registry::Key k;
        ASSERT_EQ(registry::Key::createForTest(registry::RootKey::LocalMachine, key, k), os::ERROR_SUCCESS_);
        ASSERT_EQ(k.setValue(name, registry::REG_SZ, data), os::ERROR_SUCCESS_);
    }
    // An empty version sets the value on the Notes key itself, the fallback behind the version
    // keys. A second call for the same version replaces the path, which tests use to point the
    // registry at another file.
    static void setNotesIniPath(const std::u16string& version, const std::string& path) {
        registry::Key k;
        const std::u16string key = u"Software\\Lotus\\Notes" + (version.empty() ? u"" : u"\\" + version);
        ASSERT_EQ(registry::Key::create(key, k), os::ERROR_SUCCESS_);
        ASSERT_EQ(k.setValue(u"NotesIniPath", registry::REG_SZ, registry::szBytes(os::fromNativePath(path))),
                  os::ERROR_SUCCESS_);
    }
    // The name may hold folders, as in "real/notes.ini", so the parent is created rather than just
    // "notes".
    fs::path ini(const std::string& name, const std::string& bytes) {
        const fs::path path = root() / "notes" / name;
        fs::create_directories(path.parent_path());
        trmtest::writeFile(path, bytes);
        return path;
    }
    void shortcut(const fs::path& at, const std::string& target, const std::string& arguments) {
        fs::create_directories(at.parent_path());
        trmtest::writeFile(at, shellLinkBytes({target, arguments, true, false}));
    }
    // Reads the machine's hive under the SID of this process, so it sees records made by runs as
    // the same user, not those an ordinary user keeps in their own hive. No value means that the
    // key or the record is missing.
    static std::optional<std::u16string> recorded() {
        registry::Key key;
        std::uint32_t type = 0;
        std::string data;
        if (registry::Key::open(registry::RootKey::LocalMachine, kUsersKey, true, key) != os::ERROR_SUCCESS_ ||
            key.queryValue(Installer::currentUserSid(), type, data) != os::ERROR_SUCCESS_)
            return std::nullopt;
        return registry::terminatedText(type, data, 520);
    }
};

TEST_F(NotesHelperTest, InstallThenUninstallLeavesNotesIniAsItWas) {
    // Each text must come back byte for byte after the uninstall, so the samples differ in line
    // ends, in a missing last line end, in an existing entry, in a missing section and in
    // encoding.
    const std::string originals[] = {
        "[Notes]\r\nKitType=1\r\nDirectory=C:\\Notes\\Data\r\n",
        "[Notes]\r\nAddinMenus=C:\\A\\x.dll\r\nKitType=1\r\n",
        "[Notes]\nAddinMenus=a.so,b.so\nX=1",
        "[Other]\nX=1",  // no Notes section: the one the install adds goes again
        // A Unicode notes.ini (UTF-16LE with its byte-order mark) stays one.
        utf16File(u"[Notes]\r\nKitType=1\r\nDirectory=/home/\u0416/notes/data\r\n"),
    };
    // Runs parallel to originals: what stands before the add-in in the entry after the install.
    // "a.so,b.so," plus kAddin is the third file's whole entry. A new original needs its line here
    // too.
    const std::string installed[] = {"", "C:\\A\\x.dll,", "a.so,b.so,", "", ""};
    for (std::size_t i = 0; i < std::size(originals); ++i) {
        const fs::path path = ini("notes" + std::to_string(i) + ".ini", originals[i]);
        setNotesIniPath(u"9.0", path.string());
        ASSERT_EQ(Installer::run({}), Installer::Done);
        // An empty add-in path matches none of the entries here, so the call serves as a plain
        // read of the whole "AddinMenus" text.
        EXPECT_EQ(Installer::addinMenusWithout(wide(path), u""), os::fromNativePath(installed[i] + kAddin));
        EXPECT_EQ(recorded(), wide(path));
        // Recorded already: the file is not touched again.
        const std::string once = trmtest::readFile(path);
        trmtest::writeFile(path, once + "; touched\r\n");
        EXPECT_EQ(Installer::run({u"/search=registry"}), Installer::Done);
        trmtest::writeFile(path, once);
        // "/uninstall" wins over the search order and is matched without regard to case. The file
        // is found through its record, so it does not matter that the desktop search would not
        // lead to it.
        ASSERT_EQ(Installer::run({u"/search=desktop", u"/UNINSTALL"}), Installer::Done);
        EXPECT_EQ(trmtest::readFile(path), originals[i]) << i;
        EXPECT_EQ(recorded(), std::nullopt);
    }
}

TEST_F(NotesHelperTest, TheAddinStandsOnceAtTheEndAndOtherFormsStay) {
    const std::string addinUpper = "/OPT/trimora/libTRMMenuAddin.so";
    // The add-in stands first here and a differently cased path last. The install must move the
    // exact match to the end and keep the other, since entries are compared unit by unit.
    const fs::path path = ini("notes.ini", "[Notes]\r\nAddinMenus=" + kAddin + ",C:\\A\\x.dll," + addinUpper + "\r\n");
    setNotesIniPath(u"", path.string());
    ASSERT_EQ(Installer::run({}), Installer::Done);
    EXPECT_EQ(trmtest::readFile(path), "[Notes]\r\nAddinMenus=C:\\A\\x.dll," + addinUpper + "," + kAddin + "\r\n");
}

TEST_F(NotesHelperTest, RegistrySearchTakesTheNewestVersionByNumber) {
    // Compared as text "9.0" and "8.5" would both come before "10.0", so this file is found only
    // if the parts are compared as numbers.
    const fs::path newest = ini("10.ini", "[Notes]\r\n");
    setNotesIniPath(u"8.5", ini("8.ini", "[Notes]\r\n").string());
    setNotesIniPath(u"9.0", ini("9.ini", "[Notes]\r\n").string());
    setNotesIniPath(u"10.0", newest.string());
    setNotesIniPath(u"", ini("top.ini", "[Notes]\r\n").string());
    EXPECT_EQ(NotesIniDiscovery::findIniInRegistry(), wide(newest));
    // An empty value under the newest version ends the version keys: the key's own value counts.
    setNotesIniPath(u"10.0", "");
    EXPECT_EQ(NotesIniDiscovery::findIniInRegistry(), wide(root() / "notes" / "top.ini"));
}

TEST_F(NotesHelperTest, ShortcutsNameTheirNotesIni) {
    const fs::path desktopIni = ini("desktop.ini", "[Notes]\r\n");
    const fs::path menuIni = ini("My Notes/menu.ini", "[Notes]\r\n");
    const fs::path desktop = root() / "Desktop";
    const fs::path menu = root() / ".local/share/applications";
    // Its notes.ini exists, so "notesx.exe" is the sole reason to turn this shortcut down.
    shortcut(desktop / "Other.lnk", "C:\\Notes\\notesx.exe", "=" + desktopIni.string());
    // Valid, but in a subfolder, which the search without recursion must not enter.
    shortcut(desktop / "Sub/Notes.lnk", "C:\\Notes\\NLNOTES.EXE", "=" + desktopIni.string());
    // Starts the client but names a file that does not exist, so the search must go on past it.
    shortcut(desktop / "Gone.lnk", "C:\\Notes\\notes.exe", "=" + (root() / "missing.ini").string());
    // Two folders down, and quoted because the path holds a space: the "=" stands inside the
    // quotes and must still lead the argument after splitting. The argument before it has to be
    // skipped.
    shortcut(menu / "Lotus/Apps/Notes.lnk", "C:\\Notes\\NLNOTES.EXE", "-x \"=" + menuIni.string() + "\"");
    EXPECT_EQ(NotesIniDiscovery::findIniInShortcuts(wide(desktop), false), u"");
    EXPECT_EQ(NotesIniDiscovery::findIniInShortcuts(wide(menu), true), wide(menuIni));

    // From here on the desktop folder itself holds a usable shortcut, so both search modes would
    // succeed and their order decides.
    shortcut(desktop / "Notes.lnk", "C:\\Notes\\NLNOTES.EXE", "=" + desktopIni.string());
    // Desktop first, then the Start menu; an unknown mode is skipped.
    ASSERT_EQ(Installer::run({u"/SEARCH=foo,Desktop", u"/search=startmenu"}), Installer::Done);
    EXPECT_EQ(recorded(), wide(desktopIni));
    EXPECT_NE(trmtest::readFile(desktopIni).find("AddinMenus"), std::string::npos);
    // The search ends at the first notes.ini found, so the one from the Start menu must stay as it
    // was.
    EXPECT_EQ(trmtest::readFile(menuIni), "[Notes]\r\n");
}

// Each failure of the program ends with its code and says on standard error what happened and
// what to do; "--help" says how to run it and changes nothing.
TEST_F(NotesHelperTest, FailuresEndWithTheirCodeSayWhatToDoAndChangeNothing) {
    // Starts the tool as a process of its own, as the exit code and the printed text are what is
    // checked.
    const auto program = [](const std::vector<std::string>& arguments) {
        std::vector<std::string> command{TRM_NOTES_HELPER};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return trmtest::run(command);
    };
    // Checks pieces of the message instead of the whole text, so wording between them may change.
    // The program's name must lead each failure message.
    const auto expectSaid = [](const trmtest::CommandResult& result, int code, const std::vector<std::string>& parts) {
        EXPECT_EQ(result.exitCode, code) << result.output;
        EXPECT_TRUE(result.output.starts_with("TRMANotesHelper: ")) << result.output;
        for (const auto& part : parts)
            EXPECT_NE(result.output.find(part), std::string::npos) << part << " in " << result.output;
    };
    // Written before any key names it, so the first run cannot find it; it then serves to show
    // that later failures leave a findable notes.ini alone.
    const fs::path path = ini("notes.ini", "[Notes]\r\n");
    // A path that names no file is passed over.
    setNotesIniPath(u"9.0", (root() / "nothing.ini").string());
    expectSaid(program({"/search="}), Installer::NoNotesIni,
               {"found no notes.ini", "the Notes client's registry key, ~/notes/data", "Start the Notes client once",
                "Nothing was changed."});
    // The path from the registry must not be created by trying to use it.
    EXPECT_FALSE(fs::exists(root() / "nothing.ini"));

    // Now a notes.ini can be found, which leaves the empty add-in path as the reason to fail.
    setNotesIniPath(u"9.0", path.string());
    setMachine(u"SOFTWARE\\Alderwyn\\Trimora", u"NotesAddinPath", registry::szBytes(u""));
    // "--version" is no option of the tool and is ignored, so that run is a plain install and must
    // end in the same way as the one without arguments.
    for (const auto& arguments : {std::vector<std::string>{}, {"/uninstall"}, {"--version"}})
        expectSaid(program(arguments), Installer::NoAddinPath,
                   {"\"NotesAddinPath\"", (root() / "machine").string(), "an install for every user", "run as root"});
    EXPECT_EQ(trmtest::readFile(path), "[Notes]\r\n");

    const auto help = program({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.starts_with("usage: TRMANotesHelper")) << help.output;

    registry::Key users;
    ASSERT_EQ(registry::Key::createForTest(registry::RootKey::LocalMachine, u"SOFTWARE\\Alderwyn\\Trimora", users),
              os::ERROR_SUCCESS_);
    // Removes the key that SetUp made. The add-in path is put back right after, so that the
    // missing "NotesUsers" is the failure reported and not the empty path.
    ASSERT_EQ(users.deleteTree(u"NotesUsers"), os::ERROR_SUCCESS_);
    setMachine(u"SOFTWARE\\Alderwyn\\Trimora", u"NotesAddinPath", registry::szBytes(os::fromNativePath(kAddin)));
    expectSaid(program({}), Installer::NoUsersKey, {"\"NotesUsers\"", "an install for every user"});
    // The same exit code as for the install but another text, since without the key there are no
    // records to uninstall from.
    expectSaid(program({"/uninstall"}), Installer::NoUsersKey, {"found no Notes add-in records"});
    EXPECT_EQ(trmtest::readFile(path), "[Notes]\r\n");
}

TEST_F(NotesHelperTest, UninstallRewritesOnlyTheRecordedFilesThatHoldTheAddin) {
    // Three kinds of record that leave nothing to take out: an entry without the add-in, a file
    // without the entry, and a file that is gone.
    const fs::path other = ini("other.ini", "[Notes]\r\nAddinMenus=C:\\A\\x.dll\r\n");
    const fs::path empty = ini("empty.ini", "[Notes]\r\n");
    const auto otherInode = inodeOf(other);
    // Records of users other than the one running the test: the uninstall works through the
    // records of the machine's hive, not just through its own user's.
    setMachine(kUsersKey, u"S-1-22-1-5000", registry::szBytes(wide(other)));
    setMachine(kUsersKey, u"S-1-22-1-5001", registry::szBytes(wide(empty)));
    setMachine(kUsersKey, u"S-1-22-1-5002", registry::szBytes(wide(root() / "gone.ini")));
    // The program itself, as the installer runs it.
    const auto result = trmtest::run({TRM_NOTES_HELPER, "/uninstall"});
    EXPECT_EQ(result.exitCode, 0);
    // An unchanged inode shows that the file was not replaced by a new one.
    EXPECT_EQ(inodeOf(other), otherInode);
    EXPECT_EQ(trmtest::readFile(empty), "[Notes]\r\n");
    EXPECT_FALSE(fs::exists(root() / "gone.ini"));
    registry::Key users;
    std::vector<registry::Value> values;
    ASSERT_EQ(registry::Key::open(registry::RootKey::LocalMachine, kUsersKey, true, users), os::ERROR_SUCCESS_);
    ASSERT_EQ(users.enumValues(values), os::ERROR_SUCCESS_);
    // Records go even where their file needed no change or no longer exists; otherwise they would
    // outlive the add-in.
    EXPECT_TRUE(values.empty());
}

// The file the user named is the one changed, in place: a link stays a link, owner and
// permissions stay. A notes.ini the user may not write, or whose write fails, ends the run with
// the write's failure, names the file and records nobody.
TEST_F(NotesHelperTest, ChangesTheNamedFileInPlaceOnlyWhereTheUserMayWrite) {
    const std::string original = "[Notes]\r\nKitType=1\r\n";
    const fs::path real = ini("real/notes.ini", original);
    // Owner and mode are set to values that differ from those of a file newly made by root, so a
    // file that was replaced instead of written in place would show it.
    ASSERT_EQ(::chown(real.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const fs::path link = root() / "notes" / "linked.ini";
    fs::create_symlink(real, link);
    // The registry names the link, while the bytes, the owner and the inode checked below belong
    // to the file behind it.
    setNotesIniPath(u"9.0", link.string());
    const auto inode = inodeOf(real);
    ASSERT_EQ(Installer::run({}), Installer::Done);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(trmtest::readFile(real), original + "AddinMenus=" + kAddin + "\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    // The mask drops the file type from st_mode and keeps the permission bits with the set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(inodeOf(real), inode);
    ASSERT_EQ(Installer::run({u"/uninstall"}), Installer::Done);
    EXPECT_EQ(trmtest::readFile(real), original);

    // Another user's read-only file: also root leaves it alone, and says which file it could not
    // write (the program as the installer runs it).
    ASSERT_EQ(::chmod(real.c_str(), 0444), 0);
    auto result = trmtest::run({TRM_NOTES_HELPER});
    EXPECT_EQ(result.exitCode, Installer::IniNotWritten) << result.output;
    // The message names the link, the path that the search found, and not the file it leads to.
    // The whole output is compared, so a change of the wording has to be made here too.
    EXPECT_EQ(result.output, "TRMANotesHelper: cannot write " + link.string() +
                                 ": Access is denied. Make it writable for this user (or free space on its disk), "
                                 "then run TRMANotesHelper again. Nothing was changed.\n");
    EXPECT_EQ(trmtest::readFile(real), original);
    EXPECT_EQ(recorded(), std::nullopt);

    // Writable again, so that the injected fault is what makes the next run fail. ENOSPC must
    // appear as the disk space text in the message.
    ASSERT_EQ(::chmod(real.c_str(), 0644), 0);
    os::injectFault(os::FaultPoint::Write, ENOSPC);
    std::u16string message;
    EXPECT_EQ(Installer::run({}, &message), Installer::IniNotWritten);
    // Cleared before the checks, so that the fault cannot reach later file access in this process.
    os::clearFaults();
    EXPECT_TRUE(message.starts_with(u"cannot write " + wide(link) + u": There is not enough space on the disk."));
    // A failed write must not leave a shortened or half-written file behind.
    EXPECT_EQ(trmtest::readFile(real), original);
    EXPECT_EQ(recorded(), std::nullopt);
}

// Where the client keeps notes.ini on Linux, after the places the search order names.
TEST_F(NotesHelperTest, LinuxFoldersOfTheClientComeAfterTheSearchOrder) {
    // Stands in for "/opt", so that the test does not depend on what is installed on the machine;
    // root() plays the home folder.
    const fs::path opt = root() / "opt";
    const char* const places[] = {"notes/data", "lotus/notes/data"};
    const char* const installs[] = {"hcl/notes", "ibm/notes", "ibm/lotus/notes"};
    std::vector<std::u16string> expected;
    // expected is filled in the order the search must answer: the home's folders first, then the
    // install folders, each in the order of its array.
    for (const char* place : places) {
        fs::create_directories(root() / place);
        trmtest::writeFile(root() / place / "notes.ini", "[Notes]\r\n");
        expected.push_back(wide(root() / place / "notes.ini"));
    }
    for (const char* place : installs) {
        fs::create_directories(opt / place);
        trmtest::writeFile(opt / place / "notes.ini", "[Notes]\r\n");
        expected.push_back(wide(opt / place / "notes.ini"));
    }
    EXPECT_EQ(NotesIniDiscovery::findIniInLinuxFolders(wide(root()), wide(opt)), expected);
    // With the first place gone the others must move up without changing their order. It also
    // leaves "lotus/notes/data" as the first place for the run at the end of the test.
    fs::remove(root() / "notes/data/notes.ini");
    expected.erase(expected.begin());
    EXPECT_EQ(NotesIniDiscovery::findIniInLinuxFolders(wide(root()), wide(opt)), expected);

    // The registry's notes.ini first; without one the client's folder in the home.
    const fs::path named = ini("named.ini", "[Notes]\r\n");
    setNotesIniPath(u"9.0", named.string());
    ASSERT_EQ(Installer::run({}), Installer::Done);
    EXPECT_EQ(recorded(), wide(named));
    // Takes the record away again. A user who is recorded already gets Done without a new search,
    // so the next run would otherwise leave the old path in the record.
    ASSERT_EQ(Installer::run({u"/uninstall"}), Installer::Done);
    // The registry still answers a path, but no file is there, so the run has to go on to the
    // client's folders.
    setNotesIniPath(u"9.0", (root() / "gone.ini").string());
    ASSERT_EQ(Installer::run({}), Installer::Done);
    EXPECT_EQ(recorded(), wide(root() / "lotus/notes/data/notes.ini"));
}

// The tool as an ordinary user runs it: the machine's hive is root's, the notes.ini files are the
// user's, in folders as they come.
class NotesHelperAsUserTest : public NotesHelperTest {
protected:
    void SetUp() override {
        NotesHelperTest::SetUp();
        // Comes after the base's set-up, which writes the machine's keys while the test still has
        // the rights to do so.
        setUpUser();
    }
    // An empty argument stands for a run without arguments, the install.
    int runAsUser(const std::string& argument) {
        std::vector<std::string> command{TRM_NOTES_HELPER};
        if (!argument.empty())
            command.push_back(argument);
        // The base's name is needed because this function hides the base's runAsUser, which takes
        // the whole command.
        return LaunchTest::runAsUser(command).exitCode;
    }
    // The user's notes.ini in the client's data folder, theirs or root's.
    fs::path userIni(const std::string& bytes, bool usersOwn) {
        const fs::path path = userHome() / "notes/data/notes.ini";
        fs::create_directories(path.parent_path());
        trmtest::writeFile(path, bytes);
        // Has to follow the write, as the new folders and the file belong to root until then. The
        // chown after it gives just the file back to root; in the other order the file would end
        // up with the user.
        giveUserTheirHome();
        if (!usersOwn)
            (void)!::chown(path.c_str(), 0, 0);
        return path;
    }
};

TEST_F(NotesHelperAsUserTest, RecordsTheUserInTheirOwnHiveAndUninstallsFromIt) {
    const std::string original = "[Notes]\nKitType=1\n";
    const fs::path path = userIni(original, true);
    EXPECT_EQ(runAsUser(""), Installer::Done);
    // The added line ends with a bare line feed like the rest of this file, where files with CRLF
    // get CRLF.
    EXPECT_EQ(trmtest::readFile(path), original + "AddinMenus=" + kAddin + "\n");
    const fs::path userHive = userHome() / ".config/Alderwyn/registry/HKCU.json";
    // The record is looked for in the hive files themselves, because recorded() reads the
    // machine's hive under the SID of the test's own process. The SID must be in the user's file
    // and absent from the machine's.
    EXPECT_NE(trmtest::readFile(userHive).find("S-1-22-1-65534"), std::string::npos);
    EXPECT_EQ(trmtest::readFile(root() / "machine/Alderwyn/registry/HKLM.json").find("S-1-22-1-65534"),
              std::string::npos);
    EXPECT_EQ(runAsUser("/uninstall"), Installer::Done);
    EXPECT_EQ(trmtest::readFile(path), original);
    EXPECT_EQ(trmtest::readFile(userHive).find("S-1-22-1-65534"), std::string::npos);
}

TEST_F(NotesHelperAsUserTest, ARootFileInTheUsersFolderStaysRootsAndAReadOnlyFolderIsNoObstacle) {
    const std::string original = "[Notes]\r\nKitType=1\r\n";
    const fs::path path = userIni(original, false);
    // The user owns the folder and could put a new file in the place of root's. The run must end
    // with the write failure instead, with the bytes and the owner as they were.
    EXPECT_EQ(runAsUser(""), Installer::IniNotWritten);
    EXPECT_EQ(trmtest::readFile(path), original);
    EXPECT_FALSE(fs::exists(userHome() / ".config/Alderwyn")); // nor a record key in the user's hive
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);

    // Now the file is the user's but its folder allows no new files. The install can succeed only
    // by writing into the file itself, as a temporary file beside it could not be created.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path.parent_path().c_str(), 0555), 0);
    EXPECT_EQ(runAsUser(""), Installer::Done);
    EXPECT_EQ(trmtest::readFile(path), original + "AddinMenus=" + kAddin + "\r\n");
}

} // namespace
