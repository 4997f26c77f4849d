#include <cstring>
#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "WorkflowFixture.h"
#include "platform/os/FaultInjection.h"
#include "settings/object/PPSettings.h"
#include "workflow/callbacks/SingleFileRun.h"
#include "workflow/placement/FileManager.h"
#include "workflow/placement/OutputFinalizer.h"
#include "workflow/placement/OutputPathResolver.h"
#include "workflow/placement/PlacementNames.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"

namespace {

class PlacementTest : public WorkflowFixture {
protected:
    void SetUp() override {
        WorkflowFixture::SetUp();
        input = put("docs/Plan.pptx", "original");
        result = put("result.tmp", "result");
    }
    // Places the result for the input with the settings and answers; returns what happened.
    PlacementResult place(bool silent = false) {
        run.inputPath = input;
        FileManager files;
        OutputFinalizer finalizer(result, files, run, settings, run, run);
        const PlacementResult r = finalizer.finalize(silent);
        lastMessage = r.code == PlacementResult::Placed ? u"" : finalizer.lastError().message();
        return r;
    }
    std::string content(const std::string& relative) { return trmtest::readFile(work.path() / relative); }
    // The "Path=" of a trash record, unescaped: where a restored file comes back.
    static std::string recordedPath(const std::filesystem::path& record) {
        const std::string text = trmtest::readFile(record);
        const std::size_t start = text.find("\nPath=") + 6, end = text.find('\n', start);
        std::string path;
        for (std::size_t i = start; i < end; ++i) {
            if (text[i] != '%') {
                path += text[i];
                continue;
            }
            path += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        return path;
    }
    bool exists(const std::string& relative) { return std::filesystem::exists(work.path() / relative); }
    std::u16string at(const std::string& relative) { return wide(work.path() / relative); }

    std::u16string input, result, lastMessage;
    PPSettings settings{SettingsTypeDesktop, nullptr};
    SingleFileRun run{u""};
};

TEST_F(PlacementTest, OptimizedCopiesWithModifiersNumbersAndAnswers) {
    settings.setOutputFinalizationMode(OutputOptimizedCopy);
    EXPECT_EQ(place().code, PlacementResult::Placed);
    EXPECT_EQ(run.outputPath, at("docs/Plan (Trimora Copy).pptx"));
    EXPECT_EQ(run.backupPath, u"");
    EXPECT_EQ(content("docs/Plan (Trimora Copy).pptx"), "result");
    EXPECT_EQ(content("docs/Plan.pptx"), "original");

    // Taken and not asked about: the next free number.
    place();
    EXPECT_EQ(run.outputPath, at("docs/Plan (Trimora Copy)(1).pptx"));

    // Asked about (the copy existed): the answer decides.
    run.destinationState = DestinationCopyExists;
    run.collisionAction = CollisionSkip;
    put("docs/Plan (Trimora Copy).pptx", "older copy");
    EXPECT_TRUE(place().skipped);
    EXPECT_EQ(content("docs/Plan (Trimora Copy).pptx"), "older copy");
    run.collisionAction = CollisionKeepBoth;
    place();
    EXPECT_EQ(run.outputPath, at("docs/Plan (Trimora Copy)(2).pptx"));
    run.collisionAction = CollisionReplace;
    place();
    EXPECT_EQ(run.outputPath, at("docs/Plan (Trimora Copy).pptx"));
    EXPECT_EQ(content("docs/Plan (Trimora Copy).pptx"), "result");

    // The modifier before the name; none at all gives no path.
    run.destinationState = DestinationFree;
    settings.setModifier(u"small-");
    settings.setModifierAfter(false);
    place();
    EXPECT_EQ(run.outputPath, at("docs/small-Plan.pptx"));
    settings.setModifier(u"");
    EXPECT_EQ(place().code, PlacementResult::NoOutputPath);
}

TEST_F(PlacementTest, SingleFolderNeverWritesOverTheOriginal) {
    settings.setOutputFinalizationMode(OutputOptimizedCopy);
    settings.setSingleFolder(true);
    settings.setBatchDirectory(at("batch"));
    std::filesystem::create_directory(work.path() / "batch");
    settings.setKeepOriginalFilenames(false);
    place();
    EXPECT_EQ(run.outputPath, at("batch/Plan (Trimora Copy).pptx"));

    settings.setKeepOriginalFilenames(true);
    place();
    EXPECT_EQ(run.outputPath, at("batch/Plan.pptx"));

    // The batch folder is the input's own: the copy's name is the original's.
    settings.setBatchDirectory(at("docs"));
    run.destinationState = DestinationCopyExists;
    run.collisionAction = CollisionReplace;
    EXPECT_EQ(place().code, PlacementResult::Placed);
    EXPECT_EQ(run.outputPath, at("docs/Plan(1).pptx"));
    EXPECT_EQ(content("docs/Plan.pptx"), "original");
}

TEST_F(PlacementTest, BackupAndReplace) {
    settings.setOutputFinalizationMode(OutputBackupAndReplace);
    place();
    EXPECT_EQ(run.outputPath, input);
    EXPECT_EQ(run.backupPath, at("docs/Plan (Trimora Backup).pptx"));
    EXPECT_EQ(content("docs/Plan (Trimora Backup).pptx"), "original");
    EXPECT_EQ(content("docs/Plan.pptx"), "result");

    // The backup name is taken and the answer is keep both: the backup gets the number.
    put("docs/Plan.pptx", "original");
    run.destinationState = DestinationBackupExists;
    run.collisionAction = CollisionKeepBoth;
    place();
    EXPECT_EQ(run.backupPath, at("docs/Plan (Trimora Backup)(1).pptx"));
    EXPECT_EQ(content("docs/Plan (Trimora Backup)(1).pptx"), "original");
    EXPECT_EQ(content("docs/Plan.pptx"), "result");

    // Silent runs (e-mail clients) make no backup.
    put("docs/Plan.pptx", "original");
    run.destinationState = DestinationFree;
    place(true);
    EXPECT_EQ(run.backupPath, u"");
    EXPECT_FALSE(exists("docs/Plan (Trimora Backup)(2).pptx"));
    EXPECT_EQ(content("docs/Plan.pptx"), "result");
}

TEST_F(PlacementTest, ReplaceSendsTheOldVersionToTheTrash) {
    settings.setOutputFinalizationMode(OutputReplaceOriginal);
    put("docs/Plan_trma.pptx", "someone else's");
    EXPECT_EQ(place().code, PlacementResult::Placed);
    EXPECT_EQ(content("docs/Plan.pptx"), "result");
    EXPECT_EQ(content("docs/Plan_trma.pptx"), "someone else's");
    EXPECT_FALSE(exists("docs/Plan_trma(1).pptx"));
    // Restored from the trash, it comes back as what it was.
    EXPECT_EQ(trmtest::readFile(dataHome() / "Trash/files/Plan.pptx"), "original");
    EXPECT_NE(trmtest::readFile(dataHome() / "Trash/info/Plan.pptx.trashinfo")
                  .find("\nPath=" + (work.path() / "docs/Plan.pptx").string() + "\n"),
              std::string::npos);
}

TEST_F(PlacementTest, AnOriginalNoTrashTakesIsNotReplaced) {
    settings.setOutputFinalizationMode(OutputReplaceOriginal);
    os::injectFault(os::FaultPoint::CreateDirectory, EACCES, 10); // no trash folder can be made
    EXPECT_EQ(place().code, PlacementResult::NotTrashed);
    EXPECT_EQ(lastMessage, u"The original file was not replaced: the trash of its drive cannot take it (access denied).");
    EXPECT_EQ(content("docs/Plan.pptx"), "original");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path() / "docs"), {}), 1) << "nothing beside it";
}

TEST_F(PlacementTest, FailuresNeverLoseOrChangeTheOriginal) {
    struct Case {
        const char* name;
        int mode;
        os::FaultPoint point;
        int err;
        int code;
        std::u16string message;
    };
    const Case cases[] = {
        {"backup denied", OutputBackupAndReplace, os::FaultPoint::OpenFile, EACCES, PlacementResult::BackupFailed,
         u"Cannot write backup file (access denied)"},
        {"backup disk full", OutputBackupAndReplace, os::FaultPoint::Write, ENOSPC, PlacementResult::BackupFailed,
         u"Cannot write backup file ()"},
        {"copy denied", OutputOptimizedCopy, os::FaultPoint::OpenFile, EACCES, PlacementResult::CopyFailed,
         u"Cannot replace original file (access denied)"},
        {"copy disk full", OutputOptimizedCopy, os::FaultPoint::Write, ENOSPC, PlacementResult::CopyFailed,
         u"Cannot replace original file ()"},
        {"stepping aside denied", OutputReplaceOriginal, os::FaultPoint::Rename, EACCES, PlacementResult::CopyFailed,
         u"Cannot replace original file (access denied)"},
        {"replacement disk full", OutputReplaceOriginal, os::FaultPoint::Write, ENOSPC, PlacementResult::CopyFailed,
         u"Cannot replace original file ()"},
        {"replacement denied", OutputReplaceOriginal, os::FaultPoint::OpenFile, EACCES, PlacementResult::CopyFailed,
         u"Cannot replace original file (access denied)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = content("docs/Plan.pptx");
        settings.setOutputFinalizationMode(c.mode);
        os::injectFault(c.point, c.err, 1);
        const PlacementResult r = place();
        os::clearFaults();
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(lastMessage, c.message);
        EXPECT_EQ(content("docs/Plan.pptx"), before);
        std::size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(work.path() / "docs"))
            files += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 1u) << "nothing beside the original";
    }
}

// An original that became read-only after the run's checks: refused before a backup is written.
TEST_F(PlacementTest, AReadOnlyOriginalIsRefusedBeforeAnythingIsWritten) {
    std::filesystem::permissions(work.path() / "docs/Plan.pptx", std::filesystem::perms::owner_read);
    for (const int mode : {OutputBackupAndReplace, OutputReplaceOriginal}) {
        settings.setOutputFinalizationMode(mode);
        EXPECT_EQ(place().code, PlacementResult::CopyFailed) << mode;
        EXPECT_EQ(lastMessage, u"Cannot replace original file (access denied)");
        EXPECT_EQ(content("docs/Plan.pptx"), "original");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path() / "docs"), {}), 1) << mode;
    }
}

TEST_F(PlacementTest, AnOriginalThatCannotGoBackIsNamedInTheMessage) {
    // The copy fails after something took the original's name, so the original cannot return.
    struct Intruded : FileManager {
        bool copyFileRetrying(const std::u16string&, const std::u16string& destination, bool,
                              const std::u16string&) override {
            trmtest::writeFile(os::nativePath(destination), "someone else's");
            return false;
        }
    } files;
    settings.setOutputFinalizationMode(OutputReplaceOriginal);
    run.inputPath = input;
    OutputFinalizer finalizer(result, files, run, settings, run, run);
    EXPECT_EQ(finalizer.finalize(false).code, PlacementResult::CopyFailed);
    EXPECT_EQ(finalizer.originalKeptAs(), at("docs/Plan_trma.pptx"));
    EXPECT_EQ(content("docs/Plan_trma.pptx"), "original");
}

// What a file carries beside its bytes, as `getfacl`, `getfattr -d` and `stat` show it.
struct Carried {
    std::string acl, xattr;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    bool operator==(const Carried&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Carried& c) {
    return out << "acl " << c.acl << " user.x=" << c.xattr << " mode " << std::oct << c.mode << std::dec << " owner "
               << c.owner << ":" << c.group;
}

Carried carriedBy(const std::filesystem::path& path) {
    Carried c;
    if (acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS)) {
        char* text = acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS);
        c.acl = text;
        acl_free(text);
        acl_free(acl);
    }
    char value[64];
    const ssize_t n = ::getxattr(path.c_str(), "user.x", value, sizeof value);
    c.xattr = n < 0 ? "" : std::string(value, static_cast<std::size_t>(n));
    struct stat st {};
    ::stat(path.c_str(), &st);
    c.mode = st.st_mode & 07777;
    c.owner = st.st_uid;
    c.group = st.st_gid;
    return c;
}

// Gives the file a named user's ACL entry, a user attribute and the mode; false where the file
// system takes neither ACLs nor user attributes.
bool decorate(const std::filesystem::path& path, const char* aclText, mode_t mode) {
    acl_t acl = acl_from_text(aclText);
    const bool ok = acl && acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl) == 0 &&
                    ::setxattr(path.c_str(), "user.x", "v", 1, 0) == 0;
    acl_free(acl);
    return ok && ::chmod(path.c_str(), mode) == 0;
}

// Runs the step as an ordinary user with the groups given (the first is the primary), in a child
// process; true when the step answered true there.
bool asUser(uid_t user, const std::vector<gid_t>& groups, const std::function<bool()>& step) {
    const pid_t child = ::fork();
    if (child == 0) {
        const bool ok = ::setgroups(groups.size(), groups.data()) == 0 &&
                        ::setresgid(groups[0], groups[0], groups[0]) == 0 && ::setresuid(user, user, user) == 0 &&
                        step();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A result, a backup and a copy carry what the original carries: its ACL with the named user,
// its user attributes, its special bits, and its owner and group where the user may give them.
TEST_F(PlacementTest, EveryWrittenFileCarriesWhatTheOriginalCarries) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file another owner needs root";
    const auto original = work.path() / "docs/Plan.pptx";
    const std::pair<int, std::vector<std::string>> cases[] = {
        {OutputBackupAndReplace, {"docs/Plan.pptx", "docs/Plan (Trimora Backup).pptx"}},
        {OutputReplaceOriginal, {"docs/Plan.pptx"}},
        {OutputOptimizedCopy, {"docs/Plan (Trimora Copy).pptx"}},
    };
    for (const auto& [mode, written] : cases) {
        SCOPED_TRACE(mode);
        std::filesystem::remove_all(work.path() / "docs");
        put("docs/Plan.pptx", "original");
        if (!decorate(original, "u::rw-,u:1000:rw-,g::---,m::rw-,o::---", 02660))
            GTEST_SKIP() << "the file system takes no ACLs or user attributes";
        ASSERT_EQ(::chown(original.c_str(), 1001, 1002), 0);
        ASSERT_EQ(::chmod(original.c_str(), 02660), 0); // chown clears the set-group-ID bit
        const Carried expected = carriedBy(original);
        ASSERT_EQ(expected.acl, "user::rw-,user:1000:rw-,group::---,mask::rw-,other::---");
        settings.setOutputFinalizationMode(mode);
        EXPECT_EQ(place().code, PlacementResult::Placed);
        for (const auto& name : written) {
            EXPECT_EQ(content(name), name.find("Backup") != std::string::npos ? "original" : "result") << name;
            EXPECT_EQ(carriedBy(work.path() / name), expected) << name;
        }
    }
}

// What each of the people may do with the file, "r" and "w" or "-" each ("rw r- --"): every one
// asked in a process of his own, with his groups.
std::string accessOf(const std::filesystem::path& path, const std::vector<std::vector<gid_t>>& people,
                     const std::vector<uid_t>& ids) {
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        for (const auto& [flags, letter] : {std::pair{O_RDONLY, 'r'}, std::pair{O_WRONLY, 'w'}})
            text += asUser(ids[i], people[i], [&] { return ::open(path.c_str(), flags | O_CLOEXEC) >= 0; })
                        ? letter
                        : '-';
        text += ' ';
    }
    return text;
}

// Each one may do no more than before.
bool noneGained(const std::string& before, const std::string& after) {
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (after[i] != '-' && after[i] != ' ' && before[i] == '-')
            return false;
    return before.size() == after.size();
}

// An ordinary user who may change a colleague's file (through its group, "others" or a named ACL
// entry), or his own file of a group he is not in: the result and the backup keep the group where
// the user is in it, the old owner and the old group keep exactly their rights through named ACL
// entries, and nobody gains any; a group that was denied is not let in as "others". Where the
// file system takes no ACLs, the mode alone gives nobody more, and the result says who lost access.
TEST_F(PlacementTest, AnotherUsersFileKeepsEveryonesAccessAndWidensNone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as ordinary users needs root";
    // The user 4100 is in the team 4102 and in root's group too; 4101 is a colleague, 4103 a group
    // the user is not in. No one of them is known to the system.
    constexpr uid_t user = 4100, colleague = 4101;
    constexpr gid_t team = 4102, other = 4103;
    const std::vector<uid_t> ids{colleague, 4104, 4105, 4106, 65534};
    const std::vector<std::vector<gid_t>> groups{{colleague}, {4104, team}, {4105, other}, {4106, user}, {65534}};
    std::filesystem::permissions(work.path(), std::filesystem::perms::all);
    std::filesystem::permissions(work.path() / "docs", std::filesystem::perms::all);
    std::filesystem::permissions(result, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    settings.setOutputFinalizationMode(OutputBackupAndReplace);
    const auto original = work.path() / "docs/Plan.pptx";
    const auto backup = work.path() / "docs/Plan (Trimora Backup).pptx";
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        const char* acl; // set over the mode
        bool aclsTaken;
        Carried expected;
        os::AccessNarrowing narrowed;
    };
    const Case cases[] = {
        {"the user's group", colleague, team, 02664, nullptr, true,
         {"user::rw-,user:4101:rw-,group::rw-,mask::rw-,other::r--", "", 02664, user, team}, {}},
        {"another group, which may not read", colleague, other, 0606, nullptr, true,
         {"user::rw-,user:4101:rw-,group::---,group:4103:---,mask::rw-,other::---", "", 0660, user, user},
         {.ownerGroupOrOthers = true}},
        {"another group, which may do more than others", colleague, other, 02676, nullptr, true,
         {"user::rw-,user:4101:rw-,group::rw-,group:4103:rwx,mask::rwx,other::rw-", "", 0676, user, user}, {}},
        {"the user's own file of another group", user, other, 0660, nullptr, true,
         {"user::rw-,group::---,group:4103:rw-,mask::rw-,other::---", "", 0660, user, user}, {}},
        {"reached through a named entry", colleague, colleague, 0660, "u::rw-,u:4100:rw-,g::---,m::rw-,o::---", true,
         {"user::rw-,user:4100:rw-,user:4101:rw-,group::---,group:4101:---,mask::rw-,other::---", "", 0660, user, user},
         {}},
        {"no ACLs: the user's own file of another group", user, other, 0660, nullptr, false,
         {"user::rw-,group::---,other::---", "", 0600, user, user}, {.ownerGroupOrOthers = true}},
        {"no ACLs: a colleague's file of the user's group", colleague, team, 02664, nullptr, false,
         {"user::rw-,group::rw-,other::r--", "", 02664, user, team}, {.ownerGroupOrOthers = true}},
        // root, a user the system knows, is in his group: the group's bits keep his rights.
        {"no ACLs: root's file of a group the user is in too", 0, 0, 0664, nullptr, false,
         {"user::rw-,group::rw-,other::r--", "", 0664, user, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(backup);
        std::filesystem::remove(original); // and the ACL the last case gave it
        put("docs/Plan.pptx", "original");
        ASSERT_EQ(::chown(original.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(original.c_str(), c.mode), 0);
        if (c.acl) {
            acl_t acl = acl_from_text(c.acl);
            const bool set = acl && acl_set_file(original.c_str(), ACL_TYPE_ACCESS, acl) == 0;
            acl_free(acl);
            if (!set)
                GTEST_SKIP() << "the file system takes no ACLs";
        }
        const std::string before = accessOf(original, groups, ids);
        EXPECT_TRUE(asUser(user, {user, team, 0}, [&] {
            if (!c.aclsTaken)
                os::injectFault(os::FaultPoint::SetAcl, EOPNOTSUPP, 2);
            const PlacementResult placed = place();
            return placed.code == PlacementResult::Placed && placed.accessNarrowed == c.narrowed;
        }));
        EXPECT_EQ(content("docs/Plan.pptx"), "result");
        for (const auto& written : {original, backup}) {
            SCOPED_TRACE(written.filename());
            EXPECT_EQ(carriedBy(written), c.expected);
            const std::string after = accessOf(written, groups, ids);
            if (c.narrowed.any()) {
                EXPECT_TRUE(noneGained(before, after)) << before << "/ " << after;
                EXPECT_NE(after, before);
            } else {
                EXPECT_EQ(after, before);
            }
        }
    }
}

TEST_F(PlacementTest, ExplorerActionsChooseTheMode) {
    settings.setOutputFinalizationMode(OutputOptimizedCopy);
    const std::pair<ShellAction, OutputFinalizationMode> cases[] = {
        {ShellActionOptimizedCopies, OutputOptimizedCopy},
        {ShellActionBackupAndReplace, OutputBackupAndReplace},
        {ShellActionReplaceOriginals, OutputReplaceOriginal},
        {ShellActionOptimizeZip, OutputOptimizedCopy}, // the settings decide
    };
    run.launchMode = LaunchModeShell;
    for (const auto& [action, mode] : cases) {
        run.shellAction = action;
        EXPECT_EQ(OutputPathResolver(settings, run).outputMode(), mode) << action;
    }
}

TEST_F(PlacementTest, FreeNamesAndSiblingNames) {
    FileManager files;
    EXPECT_EQ(makeUniquePath(input, files), at("docs/Plan(1).pptx"));
    EXPECT_EQ(makeUniquePath(at("docs/free.pptx"), files), at("docs/free.pptx"));
    put("docs/Plan(1).pptx");
    EXPECT_EQ(makeUniquePath(input, files), at("docs/Plan(2).pptx"));

    EXPECT_EQ(makeTempSiblingName(u"/d/Plan.pptx", u"_trma"), u"/d/Plan_trma.pptx");
    EXPECT_EQ(makeTempSiblingName(u"/d.old/Plan", u"_trma"), u"/d.old/Plan_trma"); // not in the folder name
    EXPECT_EQ(makeTempSiblingName(u"/d/a.b.docx", u"_trma"), u"/d/a.b_trma.docx");
    EXPECT_EQ(makeTempSiblingName(u"", u"_trma"), u"");
    EXPECT_EQ(makeTempSiblingName(u"/d/Plan.pptx", u""), u"/d/Plan.pptx");
}

// A name already near the 255 bytes a name may take: the copy and the backup cut its stem, on a
// whole character of its bytes (here two-byte letters), and keep the modifier and the extension.
TEST_F(PlacementTest, ACopyOrBackupOfALongNameIsCutToFit) {
    std::string stem;
    for (int i = 0; i < 120; ++i)
        stem += "\xC3\xA9"; // 240 bytes
    const std::string longName = "docs/" + stem + ".pptx";
    struct Case {
        int mode;
        std::u16string modifier;
    };
    for (const Case& c : {Case{OutputOptimizedCopy, u" (Trimora Copy)"}, Case{OutputBackupAndReplace, u" (Trimora Backup)"}}) {
        SCOPED_TRACE(c.mode);
        input = put(longName, "original");
        settings.setOutputFinalizationMode(c.mode);
        ASSERT_EQ(place().code, PlacementResult::Placed) << qvutils::toUTF8(lastMessage);
        const std::u16string written = qvutils::fileName(c.mode == OutputOptimizedCopy ? run.outputPath : run.backupPath);
        ASSERT_FALSE(written.empty());
        const std::string bytes = os::nativePath(written);
        EXPECT_TRUE(bytes.ends_with(qvutils::toUTF8(c.modifier) + ".pptx")) << bytes;
        EXPECT_LE(bytes.size() + 6, 255u - 17); // room for "(9998)" and the os layer's temporary suffix
        EXPECT_TRUE(os::utf8ToUtf16(bytes).has_value()) << "cut inside a character";
        EXPECT_TRUE(stem.starts_with(bytes.substr(0, bytes.size() - qvutils::toUTF8(c.modifier).size() - 5)));
        const std::u16string target = c.mode == OutputOptimizedCopy ? run.outputPath : run.backupPath;
        EXPECT_EQ(trmtest::readFile(os::nativePath(target)), c.mode == OutputOptimizedCopy ? "result" : "original");
    }
}

// Replacing a name of up to 255 bytes: the original steps aside under a cut name (an earlier one
// taken) and goes to the trash, whose record gives the whole name back; the files there end on
// whole characters and keep the extension.
TEST_F(PlacementTest, AnOriginalOfALongNameIsReplacedAndTrashedUnderItsWholeName) {
    settings.setOutputFinalizationMode(OutputReplaceOriginal);
    struct Case {
        std::size_t bytes;
        const char* letter;
    };
    for (const Case& c : {Case{245, "a"}, Case{246, "a"}, Case{250, "a"}, Case{251, "a"}, Case{255, "a"},
                          Case{255, "\xC3\xA9"}, Case{254, "\xE6\x97\xA5"}}) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes of " + c.letter);
        std::filesystem::remove_all(work.path() / "docs");
        std::filesystem::remove_all(dataHome() / "Trash");
        std::string name;
        while (name.size() + std::strlen(c.letter) + 4 <= c.bytes)
            name += c.letter;
        name += std::string(c.bytes - 4 - name.size(), 'z') + ".jpg";
        ASSERT_EQ(name.size(), c.bytes);
        input = put("docs/" + name, "original");
        const std::u16string aside = makeTempSiblingName(input, u"_trma");
        put("docs/" + os::nativePath(qvutils::fileName(aside)), "someone else's");

        ASSERT_EQ(place().code, PlacementResult::Placed) << qvutils::toUTF8(lastMessage);
        EXPECT_EQ(content("docs/" + name), "result");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path() / "docs"), {}), 2); // nothing else
        std::vector<std::filesystem::path> trashed;
        for (const auto& entry : std::filesystem::directory_iterator(dataHome() / "Trash/files"))
            trashed.push_back(entry.path().filename());
        ASSERT_EQ(trashed.size(), 1u);
        const std::string entry = trashed[0].string();
        EXPECT_EQ(trmtest::readFile(dataHome() / "Trash/files" / entry), "original");
        EXPECT_TRUE(entry.ends_with(".jpg") && os::utf8ToUtf16(entry).has_value()) << entry;
        EXPECT_EQ(recordedPath(dataHome() / "Trash/info" / (entry + ".trashinfo")),
                  (work.path() / "docs" / name).string());
    }
}

TEST_F(PlacementTest, NoFreeNumberLeftMeansNoPath) {
    struct Full : IFileManager {
        bool copyFile(const std::u16string&, const std::u16string&, bool) override { return true; }
        bool copyFileRetrying(const std::u16string&, const std::u16string&, bool, const std::u16string&) override {
            return true;
        }
        bool fileExists(const std::u16string&) override { return true; }
        std::u16string documentsFolder() override { return {}; }
        HRESULTErrorDetail lastError() const override { return HRESULTErrorDetail(0); }
        os::AccessNarrowing accessNarrowed() const override { return {}; }
    } full;
    EXPECT_EQ(makeUniquePath(u"/d/Plan.pptx", full), u"");
    settings.setOutputFinalizationMode(OutputBackupAndReplace);
    run.inputPath = input;
    OutputFinalizer finalizer(result, full, run, settings, run, run);
    EXPECT_EQ(finalizer.finalize(false).code, PlacementResult::NoBackupPath);
}

} // namespace
