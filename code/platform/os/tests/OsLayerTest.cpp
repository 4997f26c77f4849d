/*
 * Runs the os layer against real files, processes and mounts and compares what it returns with
 * fixed codes, bytes, permissions and folder contents. Failures that are hard to cause on demand
 * are set up with injectFault just before the call under test, and the OsFiles fixture clears them
 * after each of its tests. The file, trash and mount tests go through wide(), which turns a native
 * path into the UTF-16 form the layer takes. Tests that change process-wide state, such as the
 * umask, PATH or XDG_DATA_HOME, put it back themselves, since later tests run in the same process.
 * The last test drives a separate program, because the behaviour it checks ends the process.
 */
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FifoWatchdog.h"
#include "SmallFileSystem.h"
#include "TestSupport.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Files.h"
#include "platform/os/LiveTemporary.h"
#include "platform/os/Process.h"
#include "platform/os/Text.h"
#include "platform/os/Mounts.h"
#include "platform/os/Trash.h"
#include "platform/os/Win32Error.h"

namespace {

// Goes through fromNativePath rather than a plain UTF-8 conversion, so a path whose bytes are not
// UTF-8 still gets a wide form that leads back to the same file.
std::u16string wide(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }

TEST(OsErrors, ErrnoTableAndHresults) {
    // folderMissing matters for ENOENT: the same errno gives 2 (file not found) when the parent
    // folder exists and 3 (path not found) when the caller knows it does not.
    struct Row {
        int err;
        bool folderMissing;
        os::Win32Error expected;
    } rows[] = {
        {ENOENT, false, 2}, {ENOENT, true, 3}, {EACCES, false, 5}, {EPERM, false, 5},
        {EROFS, false, 5},  {EEXIST, false, 80}, {ENOSPC, false, 112},
    };
    for (const auto& r : rows)
        EXPECT_EQ(os::win32FromErrno(r.err, r.folderMissing), r.expected) << r.err;
    // A positive code gets the 0x8007 prefix: 0x80070000 | 5 is 0x80070005, the same value as
    // E_ACCESSDENIED.
    EXPECT_EQ(static_cast<std::uint32_t>(os::hresultFromWin32(5)), 0x80070005u);
    EXPECT_EQ(os::hresultFromWin32(0), 0);
    // Values of 0 or below pass through unchanged, so a value that is already a failed HRESULT is
    // not wrapped a second time.
    EXPECT_EQ(os::hresultFromWin32(-7), -7);
    // Just the low 16 bits survive: 0x12345 & 0xFFFF is 0x2345, which gives 0x80072345.
    EXPECT_EQ(static_cast<std::uint32_t>(os::hresultFromWin32(0x12345)), 0x80072345u);
    EXPECT_EQ(os::systemMessage(5).value(), u"Access is denied.\r\n");
    // A code without text is told apart here by an empty optional; systemMessageLine, below, gives
    // an empty string for the same code.
    EXPECT_FALSE(os::systemMessage(65000).has_value());
    EXPECT_EQ(os::systemMessageLine(5), u"Access is denied.");
    EXPECT_EQ(os::systemMessageLine(65000), u"");
}

TEST(OsText, Utf8AndCodePages) {
    // The characters need two, three and four bytes in UTF-8, and the last one is a surrogate pair
    // in UTF-16, so the round trip covers each of these lengths.
    const std::u16string text = u"Gr\u00fc\u00dfe \u20ac \U0001F600";
    ASSERT_TRUE(os::utf16ToUtf8(text));
    EXPECT_EQ(os::utf8ToUtf16(*os::utf16ToUtf8(text)).value(), text);
    // The literal is split in two because a hex escape takes as many hex digits as follow it:
    // written as one, the b would become part of the number. The lone high surrogate has no UTF-8
    // form, so the strict conversion gives nothing.
    EXPECT_FALSE(os::utf16ToUtf8(u"a\xD800" u"b").has_value());
    EXPECT_FALSE(os::utf8ToUtf16("\xC0\xAF").has_value()); // overlong
    EXPECT_FALSE(os::utf8ToUtf16("\xE2\x82").has_value()); // truncated
    // The lenient form does not fail: the byte that cannot start a sequence becomes U+FFFD and the
    // text before it is kept.
    EXPECT_EQ(os::utf8ToUtf16Lenient("a\xFF"), u"a\uFFFD");

    // Starts as true so that the check after the first call proves the call cleared it, and not
    // merely that it was left alone.
    bool usedDefault = true;
    EXPECT_EQ(os::toCodePage(u"caf\u00e9 \u20ac", os::CodePage::Ansi1252, &usedDefault).value(), "caf\xE9 \x80");
    EXPECT_FALSE(usedDefault);
    // No best fit: a letter the code page lacks becomes '?' and is reported.
    EXPECT_EQ(os::toCodePage(u"\u0101", os::CodePage::Ansi1252, &usedDefault).value(), "?");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(os::toCodePage(u"\u00e9", os::CodePage::Oem437, &usedDefault).value(), "\x82");
    EXPECT_EQ(os::fromCodePage("\x82", os::CodePage::Oem437).value(), u"\u00e9");
    EXPECT_EQ(os::fromCodePage("\xC7", os::CodePage::Arabic1256).value(), u"\u0627");
}

class OsFiles : public ::testing::Test {
protected:
    // A fault that was armed but not reached, for instance because an assertion ended the test
    // early, would otherwise strike in a later test.
    void TearDown() override { os::clearFaults(); }
    trmtest::TempDir dir;
};

// File names are bytes: whatever a folder holds converts to UTF-16 and back to the same bytes.
TEST_F(OsFiles, NamesThatAreNotUtf8AreFoundAgain) {
    // A byte that is not part of valid UTF-8 becomes the lone low surrogate 0xDC00 + byte, so 0xE9
    // turns into 0xDCE9. Such a unit cannot come from valid UTF-8, which is what makes the way
    // back unambiguous.
    struct Case {
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {"caf\xE9.png", u"caf\xDCE9.png"},                      // Latin-1
        {"\xC3\xA9\xFF", u"\u00e9\xDCFF"},                       // UTF-8, then a stray byte
        {"\xE2\x82.doc", u"\xDCE2\xDC82.doc"},                   // a cut sequence
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},                // an encoded surrogate
        {"\xC0\xAF", u"\xDCC0\xDCAF"},                          // overlong
        {"\xF0\x90\x82\x80", u"\U00010080"},                    // a pair whose low half looks like an escape
    };
    // The last case guards the order of decoding: U+10080 is the pair D800 DC80, and its low half
    // alone would read as the escape for byte 0x80. A pair must therefore be recognised before an
    // escape is looked for.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(os::bytesToUtf16Escaped(c.bytes), c.wide);
        EXPECT_EQ(os::utf16EscapedToBytes(c.wide).value(), c.bytes);
    }
    EXPECT_FALSE(os::utf16EscapedToBytes(u"a\xDC7F").has_value()); // never an escape: ASCII is UTF-8
    // A high surrogate without its partner is neither a character nor an escape, so there are no
    // bytes it could stand for.
    EXPECT_FALSE(os::utf16EscapedToBytes(u"a\xD800").has_value());
    // This form is for display and cannot be turned back: escapes and lone surrogates both become
    // U+FFFD, while the real pair of the emoji is left whole.
    EXPECT_EQ(os::withReplacementCharacters(u"caf\xDCE9 \U0001F600\xD800"), u"caf\uFFFD \U0001F600\uFFFD");

    const std::filesystem::path latin1 = dir / "caf\xE9.png";
    trmtest::writeFile(latin1, "picture");
    std::vector<std::u16string> names;
    ASSERT_EQ(os::listDirectory(wide(dir.path()), names), 0u);
    ASSERT_EQ(names, std::vector<std::u16string>{u"caf\xDCE9.png"});
    // The path is built from the listed name, not from the one the test wrote, so the checks below
    // prove that a name taken from a listing opens the same file.
    const std::u16string path = wide(dir.path()) + u"/" + names[0];
    EXPECT_EQ(os::nativePath(path), latin1.string());
    os::FileInfo info;
    EXPECT_EQ(os::fileInfo(path, info), 0u);
    EXPECT_EQ(info.size, 7);
    EXPECT_TRUE(os::fileNameFits(names[0]));
    // The suffix is added to the escaped name, and the stray byte has to survive in the new name
    // as well. The last argument names the file whose permissions the copy takes.
    EXPECT_EQ(os::copyFile(path, path + u" (copy)", true, path), 0u);
    EXPECT_EQ(trmtest::readFile(dir / "caf\xE9.png (copy)"), "picture");
}

TEST_F(OsFiles, TempFileNamesAreExclusiveAndShaped) {
    std::u16string a, b;
    ASSERT_EQ(os::getTempFileName(wide(dir.path()), u"trm", a), 0u);
    // A folder given with a trailing slash must work like one without it.
    ASSERT_EQ(os::getTempFileName(wide(dir.path()) + u"/", u"trm", b), 0u);
    EXPECT_NE(a, b);
    const std::string name = std::filesystem::path(os::nativePath(a)).filename().string();
    EXPECT_EQ(name.substr(0, 3), "trm");
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    // Between the three-letter prefix and the four characters of .tmp lie size - 7 characters. For
    // a name such as trm1A2B.tmp, of 11 characters, these are the 4 characters 1A2B, which must be
    // digits or capital A to F.
    for (char c : name.substr(3, name.size() - 7))
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::islower(static_cast<unsigned char>(c))) << name;
    // The call creates the file and does not just propose a name; that is what reserves the name
    // against other callers.
    EXPECT_TRUE(std::filesystem::exists(os::nativePath(a)));

    os::injectFault(os::FaultPoint::CreateTempFile, ENOSPC);
    std::u16string c;
    EXPECT_EQ(os::getTempFileName(wide(dir.path()), u"trm", c), os::ERROR_DISK_FULL);
}

TEST_F(OsFiles, MoveNeverOverwritesAndCopyIsWhole) {
    trmtest::writeFile(dir / "a", "first");
    trmtest::writeFile(dir / "b", "second");
    // A refused move reports ERROR_ALREADY_EXISTS (183), while a refused copy further down reports
    // ERROR_FILE_EXISTS (80). Callers that test for a taken name must know which of the two they
    // called.
    EXPECT_EQ(os::moveFileNoReplace(wide(dir / "a"), wide(dir / "b")), os::ERROR_ALREADY_EXISTS);
    EXPECT_EQ(trmtest::readFile(dir / "b"), "second");
    EXPECT_EQ(os::moveFileNoReplace(wide(dir / "a"), wide(dir / "c")), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));

    EXPECT_EQ(os::copyFile(wide(dir / "c"), wide(dir / "b"), true), os::ERROR_FILE_EXISTS);
    EXPECT_EQ(os::copyFile(wide(dir / "c"), wide(dir / "b"), false), 0u);
    EXPECT_EQ(trmtest::readFile(dir / "b"), "first");
    // The folder exists and the file does not, which gives code 2; the deletion below names a
    // folder that is missing too and gives 3.
    EXPECT_EQ(os::copyFile(wide(dir / "missing"), wide(dir / "d"), false), os::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(os::deleteFile(wide(dir / "nofolder" / "x")), os::ERROR_PATH_NOT_FOUND);

    // The write fails after the copy has begun, so this checks that a partly written target is
    // taken away again.
    os::injectFault(os::FaultPoint::Write, ENOSPC);
    EXPECT_EQ(os::copyFile(wide(dir / "c"), wide(dir / "e"), false), os::ERROR_DISK_FULL);
    EXPECT_FALSE(std::filesystem::exists(dir / "e"));
    // Just b and c are left: a was renamed to c, and neither the failed copies to d and e nor any
    // temporary file remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2); // no leftovers
}

TEST_F(OsFiles, AtomicWriteKeepsOldContentOnFailure) {
    trmtest::writeFile(dir / "p.json", "old");
    os::injectFault(os::FaultPoint::Write, ENOSPC);
    EXPECT_EQ(os::writeFileAtomically(wide(dir / "p.json"), "new"), os::ERROR_DISK_FULL);
    EXPECT_EQ(trmtest::readFile(dir / "p.json"), "old");
    // The same call now succeeds without clearFaults in between: an injected fault is used up by
    // the operation it hits.
    EXPECT_EQ(os::writeFileAtomically(wide(dir / "p.json"), "new"), 0u);
    EXPECT_EQ(trmtest::readFile(dir / "p.json"), "new");
}

// Temporary files are private (0600); what is put in place for a user must not stay so. A copy
// takes the bits and group of the file it comes from, a replaced file keeps its own, and a file
// written anew gets 0666 less the umask.
TEST_F(OsFiles, PlacedFilesTakeTheModeOfTheirSourceOrOfWhatTheyReplace) {
    // Both helpers read the state from disk at each call, so they can be used again after a file
    // has been replaced.
    auto mode = [&](const char* name) { return std::filesystem::status(dir / name).permissions(); };
    auto group = [&](const char* name) {
        // The standard file system library gives no access to the owning group, so it is read with
        // stat.
        struct stat st {};
        ::stat((dir / name).c_str(), &st);
        return st.st_gid;
    };
    using P = std::filesystem::perms;
    // With this mask a new file gets 0666 less 027, which is 0640. That differs from both the 0600
    // of the private file and the 0644 of the shared one, so each result shows which rule was
    // applied. The mask belongs to the whole process and is restored at the end.
    const mode_t savedMask = ::umask(027);
    trmtest::writeFile(dir / "private", "bytes");
    std::filesystem::permissions(dir / "private", P::owner_read | P::owner_write);
    trmtest::writeFile(dir / "shared", "old");
    std::filesystem::permissions(dir / "shared", P::owner_read | P::owner_write | P::group_read | P::others_read);
    // A group of the user's own (root may give any).
    const gid_t team = ::geteuid() == 0 ? 4242 : ::getegid();
    // An owner of -1 leaves the owner as it is and changes just the group.
    ASSERT_EQ(::chown((dir / "private").c_str(), static_cast<uid_t>(-1), team), 0);

    EXPECT_EQ(os::copyFile(wide(dir / "private"), wide(dir / "copy"), true, wide(dir / "private")), 0u);
    EXPECT_EQ(mode("copy"), P::owner_read | P::owner_write);
    EXPECT_EQ(group("copy"), team);
    // The target exists, so its own bits win over those of the file named last: shared stays 0644
    // although the bytes come from a 0600 file.
    EXPECT_EQ(os::copyFile(wide(dir / "private"), wide(dir / "shared"), false, wide(dir / "private")), 0u);
    EXPECT_EQ(mode("shared"), P::owner_read | P::owner_write | P::group_read | P::others_read);
    EXPECT_NE(group("shared"), team);
    // A result written from a temporary file takes the bits of the document it stands for; a copy
    // that stands for nothing is a new file.
    EXPECT_EQ(os::copyFile(wide(dir / "shared"), wide(dir / "result"), true, wide(dir / "private")), 0u);
    // The bytes came from shared (0644) but the file named last is private (0600), and the latter
    // decides.
    EXPECT_EQ(mode("result"), P::owner_read | P::owner_write);
    EXPECT_EQ(group("result"), team);
    EXPECT_EQ(os::copyFile(wide(dir / "private"), wide(dir / "plain"), true), 0u);
    // Without a fourth argument nothing is inherited, not even from the source: the result is 0640
    // from the umask and not the source's 0600.
    EXPECT_EQ(mode("plain"), P::owner_read | P::owner_write | P::group_read);

    EXPECT_EQ(os::writeFileAtomically(wide(dir / "new.json"), "{}"), 0u);
    EXPECT_EQ(mode("new.json"), P::owner_read | P::owner_write | P::group_read);

    std::u16string temp;
    ASSERT_EQ(os::getTempFileName(wide(dir.path()), u"trm", temp), 0u);
    // The third argument allows replacing. The refusal must leave the temporary file in place,
    // because the next line places that same file.
    EXPECT_EQ(os::placeFile(temp, wide(dir / "copy"), false), os::ERROR_ALREADY_EXISTS);
    EXPECT_EQ(os::placeFile(temp, wide(dir / "copy"), true), 0u);
    EXPECT_EQ(mode("copy"), P::owner_read | P::owner_write);
    // The temporary file was made without the team group, so where the two groups differ this
    // shows that the replaced file's group was carried over.
    EXPECT_EQ(group("copy"), team);
    ::umask(savedMask);
}

// Where the ACL of the file a copy stands for cannot be set, the copy is readable by no one the
// ACL did not let in: its named users and groups lose their access, and the owning group keeps
// only its own entry's rights (not the mask's). The caller hears of it, so the user can.
TEST_F(OsFiles, ACopyThatCannotTakeTheAclLosesWhatOnlyItsNamedEntriesGranted) {
    trmtest::writeFile(dir / "private", "bytes");
    // The owning group may read, while user 1000 and the mask have read and write. The difference
    // between the group's entry and the mask is what the mode check below depends on.
    acl_t acl = acl_from_text("u::rw-,u:1000:rw-,g::r--,m::rw-,o::---");
    const bool set = acl && acl_set_file((dir / "private").c_str(), ACL_TYPE_ACCESS, acl) == 0;
    acl_free(acl);
    // Without a stored ACL there is nothing to lose, and the checks below would say nothing.
    if (!set)
        GTEST_SKIP() << "the file system takes no ACLs";
    // Both flags start set, so the check after the first copy proves that a successful call resets
    // them.
    os::AccessNarrowing narrowed{true, true};
    EXPECT_EQ(os::copyFile(wide(dir / "private"), wide(dir / "kept"), true, wide(dir / "private"), &narrowed),
              0u);
    EXPECT_FALSE(narrowed.any()) << "the ACL was set";
    // The copy must still succeed when the ACL is refused; the loss is reported through narrowed
    // and not as an error code.
    os::injectFault(os::FaultPoint::SetAcl, EOPNOTSUPP);
    EXPECT_EQ(os::copyFile(wide(dir / "private"), wide(dir / "copy"), true, wide(dir / "private"), &narrowed),
              0u);
    os::clearFaults();
    EXPECT_EQ(narrowed, (os::AccessNarrowing{.namedEntries = true}));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "copy").c_str(), &st), 0);
    // 0640 is the owner's rw-, the group's own r-- and nothing for others. On a file with an ACL,
    // stat shows the mask in the group bits, so carrying over the source's plain mode would give
    // 0660 and let the owning group write.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    acl = acl_get_file((dir / "copy").c_str(), ACL_TYPE_ACCESS);
    ASSERT_NE(acl, nullptr);
    // acl_equiv_mode returns 0 when the ACL says no more than the permission bits do.
    EXPECT_EQ(acl_equiv_mode(acl, nullptr), 0) << "no named entries";
    acl_free(acl);
}

// Only regular files are opened as a user's files: a FIFO would wait for a writer for good and a
// device could be read for ever; each is refused at once with its own code.
TEST_F(OsFiles, OnlyRegularFilesAreOpened) {
    ASSERT_EQ(::mkfifo((dir / "x.jpg").c_str(), 0644), 0);
    // The link has a harmless name and leads to a device that never ends, so the check has to look
    // at what the path resolves to.
    std::filesystem::create_symlink("/dev/zero", dir / "zero.jpg");
    std::filesystem::create_directory(dir / "folder.jpg");
    trmtest::writeFile(dir / "plain.jpg", "bytes");
    // Opening a FIFO can block until another process opens its other end, so the test watches for
    // an open that hangs.
    trmtest::FifoWatchdog watchdog(dir / "x.jpg", std::chrono::seconds(20));
    const std::pair<const char*, os::Win32Error> cases[] = {
        {"x.jpg", os::ERROR_OPEN_FAILED}, {"zero.jpg", os::ERROR_OPEN_FAILED}, {"folder.jpg", os::ERROR_DIRECTORY}};
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        const std::u16string path = wide(dir / name);
        // Each mode needs its own check, since reading, updating, writing and appending ask the
        // system for different kinds of open.
        for (const char* mode : {"rb", "r+b", "wb", "ab"}) {
            // openFile gives its reason through errno, which is cleared first so that a value left
            // by the previous mode cannot pass for this one's.
            errno = 0;
            EXPECT_EQ(os::openFile(path, mode), nullptr) << mode;
            EXPECT_EQ(os::win32FromErrno(errno), code) << mode;
        }
        std::string bytes;
        EXPECT_EQ(os::readWholeFile(path, bytes, 1 << 20), code);
        EXPECT_EQ(os::copyFile(path, wide(dir / "copy.jpg"), true), code);
    }
    EXPECT_FALSE(watchdog.fired()) << "an open waited on the FIFO";
    // The source is refused before a target appears, so no empty copy is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "copy.jpg"));
    std::string bytes;
    EXPECT_EQ(os::readWholeFile(wide(dir / "plain.jpg"), bytes, 100), 0u);
    EXPECT_EQ(bytes, "bytes");
    EXPECT_EQ(os::openFile(wide(dir / "plain.jpg"), "wbx"), nullptr) << "x: only a new file";
    std::FILE* appended = os::openFile(wide(dir / "plain.jpg"), "ab");
    ASSERT_NE(appended, nullptr);
    EXPECT_GE(std::fputs("!", appended), 0);
    std::fclose(appended);
    EXPECT_EQ(trmtest::readFile(dir / "plain.jpg"), "bytes!");
}

TEST_F(OsFiles, WriteThroughSiblingKeepsModeAndLeavesNothingOnFailure) {
    trmtest::writeFile(dir / "t.pdf", "old");
    // Not even the owner may write to this file. Replacing it needs write access to the folder and
    // not to the file, and the new file must then get the same read-only bits.
    std::filesystem::permissions(dir / "t.pdf", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    // Makes a writer callback for the given text. The callback's return value is the verdict on
    // the write: ERROR_SUCCESS_ lets the new file take the place of the old, any other code is
    // handed back to the caller.
    auto write = [](const char* text) {
        return [text](std::FILE* f) { return std::fputs(text, f) >= 0 ? os::ERROR_SUCCESS_ : os::ERROR_DISK_FULL; };
    };
    EXPECT_EQ(os::writeFileThroughSibling(wide(dir / "t.pdf"), write("new")), 0u);
    EXPECT_EQ(trmtest::readFile(dir / "t.pdf"), "new");
    EXPECT_EQ(std::filesystem::status(dir / "t.pdf").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read);

    EXPECT_EQ(os::writeFileThroughSibling(wide(dir / "t.pdf"), [](std::FILE*) { return os::ERROR_DISK_FULL; }),
              os::ERROR_DISK_FULL);
    // An exception from the callback reaches the caller unchanged, and the sibling must be removed
    // on that way out too.
    EXPECT_THROW(os::writeFileThroughSibling(wide(dir / "t.pdf"),
                                             [](std::FILE*) -> os::Win32Error { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_EQ(trmtest::readFile(dir / "t.pdf"), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no siblings left";
}

// The record and what a user can see of the trash: the original's path and name come back, and
// nobody else may list what was thrown away.
TEST_F(OsFiles, HomeTrashRecordsTheOriginalPathPrivately) {
    ::setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    trmtest::writeFile(dir / "Plan_trma.pptx", "x");
    // The first path is the file as it lies on disk, the second the name it is trashed under. The
    // trash shows Plan.pptx and a restore leads there, not to the temporary name.
    ASSERT_EQ(os::moveToTrash(wide(dir / "Plan_trma.pptx"), wide(dir / "Plan.pptx")), 0u);
    trmtest::writeFile(dir / "gone txt", "z");
    ASSERT_EQ(os::moveToTrash(wide(dir / "gone txt")), 0u);
    trmtest::writeFile(dir / "gone txt", "w");
    ASSERT_EQ(os::moveToTrash(wide(dir / "gone txt")), 0u);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(trmtest::readFile(dir / "data/Trash/files/Plan.pptx"), "x");
    EXPECT_EQ(trmtest::readFile(dir / "data/Trash/files/gone txt"), "z");
    // A name already in the trash is not overwritten: the second file of that name gets the suffix
    // .2, and its record below carries the same suffix.
    EXPECT_EQ(trmtest::readFile(dir / "data/Trash/files/gone txt.2"), "w");
    EXPECT_NE(trmtest::readFile(dir / "data/Trash/info/Plan.pptx.trashinfo")
                  .find("[Trash Info]\nPath=" + (dir / "Plan.pptx").string() + "\nDeletionDate="),
              std::string::npos);
    // The path is percent-encoded in the record, so the space becomes %20. It still names the
    // original file, without the .2 that just the trash needs.
    EXPECT_NE(trmtest::readFile(dir / "data/Trash/info/gone txt.2.trashinfo").find("/gone%20txt\n"), std::string::npos);
    for (const char* folder : {"data/Trash", "data/Trash/files", "data/Trash/info"})
        EXPECT_EQ(std::filesystem::status(dir / folder).permissions(), std::filesystem::perms::owner_all) << folder;
}

TEST(OsTrash, TheFilesVolumeChoosesItsTrash) {
    const std::u16string home = u"/home/u/.local/share/Trash";
    struct Case {
        os::TrashVolume volume;
        std::vector<std::u16string> folders;
    } cases[] = {
        {{u"/", true, false}, {home}},
        {{u"/home", true, true}, {home}}, // a shared trash on the home volume is not needed
        {{u"/media/usb", false, false}, {u"/media/usb/.Trash-1000"}},
        {{u"/media/usb", false, true}, {u"/media/usb/.Trash/1000", u"/media/usb/.Trash-1000"}},
        {{u"/", false, false}, {u"/.Trash-1000"}},
    };
    // The order of the list matters as well as its contents: where the volume has a shared trash,
    // the user's folder in it comes before the volume's .Trash-1000.
    for (const auto& c : cases) {
        std::vector<std::u16string> paths;
        for (const os::TrashFolder& f : os::trashFoldersFor(c.volume, home, 1000)) {
            paths.push_back(f.path);
            // An empty topDir goes with the home trash, whose records hold absolute paths; on
            // other volumes it is the folder the recorded path is relative to.
            EXPECT_EQ(f.topDir, c.volume.holdsHomeTrash ? u"" : c.volume.topDir);
        }
        EXPECT_EQ(paths, c.folders) << os::nativePath(c.volume.topDir);
    }

    // Lines in the format of /proc/self/mountinfo, where the fifth field is the mount point and a
    // space in it is written as \040.
    const std::string mounts = "22 1 8:1 / / rw shared:1 - ext4 /dev/sda1 rw\n"
                               "40 22 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n"
                               "41 22 8:18 / /media/my\\040disk rw - ext4 /dev/sdb2 rw\n"
                               "42 40 0:50 /sub /media/usb/inner rw - tmpfs tmpfs rw\n"
                               "43 22 0:51 / /media/usb rw - tmpfs tmpfs rw\n";
    // The deepest mount point that contains the path wins, and it must match whole folder names:
    // /media/usbstick begins with the letters of /media/usb but lies on the root volume. A mount
    // point counts as inside itself.
    const std::pair<std::u16string, std::u16string> lookups[] = {
        {u"/home/u/doc.pdf", u"/"},
        {u"/media/usb/doc.pdf", u"/media/usb"},
        {u"/media/usbstick/doc.pdf", u"/"},
        {u"/media/usb/inner/a/doc.pdf", u"/media/usb/inner"},
        {u"/media/my disk/doc.pdf", u"/media/my disk"},
        {u"/media/usb", u"/media/usb"},
    };
    for (const auto& [path, top] : lookups)
        EXPECT_EQ(os::mountPointIn(mounts, path), top) << os::nativePath(path);
}

TEST(OsMounts, PseudoFileSystemsAreFoundByTypeAndTheThreeSystemFoldersAlways) {
    const std::string mounts = "22 1 8:1 / / rw shared:1 - ext4 /dev/sda1 rw\n"
                               "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
                               "24 22 0:22 / /dev rw,nosuid - tmpfs tmpfs rw,size=65536k\n"
                               "25 24 0:23 / /dev/pts rw master:2 - devpts devpts rw\n"
                               "26 22 0:24 / /sys/fs/cgroup ro - cgroup2 cgroup rw\n"
                               "27 22 0:25 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                               "28 22 0:26 / /srv/my\\040debug rw - debugfs debugfs rw\n"
                               "29 22 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n"
                               "broken line\n";
    const std::vector<os::Mount> parsed = os::parseMountInfo(mounts);
    // Nine lines go in and eight come out: a line that cannot be parsed is skipped and does not
    // spoil the others.
    ASSERT_EQ(parsed.size(), 8u);
    EXPECT_EQ(parsed[6].point, u"/srv/my debug");
    EXPECT_EQ(parsed[6].type, "debugfs");
    // The type stands after the lone dash. Fields such as shared:12 or master:2 may or may not
    // come before it, so it cannot be found by counting from the start.
    EXPECT_EQ(parsed[2].type, "tmpfs");
    // A tmpfs holds files (/tmp, /run/user): only the kernel's own types and the three folders.
    EXPECT_EQ(os::pseudoFileSystemFolders(mounts),
              (std::vector<std::u16string>{u"/proc", u"/sys", u"/dev", u"/dev/pts", u"/sys/fs/cgroup", u"/srv/my debug"}));
    // The three system folders are there even when the mount table is empty, for instance because
    // it could not be read.
    EXPECT_EQ(os::pseudoFileSystemFolders(""), (std::vector<std::u16string>{u"/proc", u"/sys", u"/dev"}));
    const auto live = os::pseudoFileSystemFolders(os::readMountInfo());
    EXPECT_NE(std::find(live.begin(), live.end(), u"/proc"), live.end());
}

// A real second file system: what is thrown away there stays there.
class OsTrashVolume : public OsFiles {
protected:
    // Puts the home trash in the test folder, which lies on another file system than usb, so a
    // file that went to the wrong trash can be found.
    void SetUp() override { ::setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1); }
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        // This override hides the one in OsFiles, so the faults have to be cleared by calling it.
        OsFiles::TearDown();
    }
    // Trashes usb/docs/Plan_trma.pptx as usb/docs/Plan.pptx; its bytes name the case.
    os::Win32Error trash(const std::string& bytes) {
        // Does nothing when the folder is already there, so one test can trash several files in a
        // row.
        std::filesystem::create_directories(usb.path() / "docs");
        trmtest::writeFile(usb.path() / "docs/Plan_trma.pptx", bytes);
        return os::moveToTrash(wide(usb.path() / "docs/Plan_trma.pptx"), wide(usb.path() / "docs/Plan.pptx"));
    }
    // Lies inside dir, which belongs to the base class. Members of the derived class are destroyed
    // first, so this file system goes before the folder that holds it.
    trmtest::SmallFileSystem usb{dir / "usb", 1 << 20};
};

TEST_F(OsTrashVolume, GoesToTheVolumesOwnTrash) {
    TRM_REQUIRE_MOUNT(usb);
    const std::string uid = std::to_string(::geteuid());
    const auto own = usb.path() / (".Trash-" + uid);
    ASSERT_EQ(trash("first"), 0u);
    EXPECT_EQ(trmtest::readFile(own / "files/Plan.pptx"), "first");
    // The record on a volume holds the path relative to its top folder, so it stays right when the
    // volume is mounted somewhere else. The home trash records the full path.
    EXPECT_NE(trmtest::readFile(own / "info/Plan.pptx.trashinfo").find("\nPath=docs/Plan.pptx\n"), std::string::npos);
    for (const auto& folder : {own, own / "files", own / "info"})
        EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all) << folder;
    EXPECT_FALSE(std::filesystem::exists(dir / "data/Trash")) << "nothing is copied to the home volume";

    // An administrator's shared trash: only a real folder with the sticky bit.
    std::filesystem::create_directory(dir / "elsewhere");
    // The link's target has the sticky bit and full access, so being reached through a link is the
    // one thing that can disqualify it.
    std::filesystem::permissions(dir / "elsewhere", std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    std::filesystem::create_directory_symlink(dir / "elsewhere", usb.path() / ".Trash");
    ASSERT_EQ(trash("through a link"), 0u);
    EXPECT_EQ(trmtest::readFile(own / "files/Plan.pptx.2"), "through a link");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
    std::filesystem::remove(usb.path() / ".Trash");
    // Now a real folder but without the sticky bit, so it is passed over again and the file
    // becomes the third Plan.pptx in the user's own trash.
    std::filesystem::create_directory(usb.path() / ".Trash");
    ASSERT_EQ(trash("not sticky"), 0u);
    EXPECT_EQ(trmtest::readFile(own / "files/Plan.pptx.3"), "not sticky");
    std::filesystem::permissions(usb.path() / ".Trash", std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    ASSERT_EQ(trash("shared"), 0u);
    // Both conditions hold at last. The user's folder inside .Trash is new, so the name needs no
    // suffix.
    EXPECT_EQ(trmtest::readFile(usb.path() / ".Trash" / uid / "files/Plan.pptx"), "shared");
    EXPECT_NE(trmtest::readFile(usb.path() / ".Trash" / uid / "info/Plan.pptx.trashinfo").find("\nPath=docs/Plan.pptx\n"),
              std::string::npos);
    // The shared folder is open to all users, so the user's own folder in it must be closed to the
    // others.
    EXPECT_EQ(std::filesystem::status(usb.path() / ".Trash" / uid).permissions(), std::filesystem::perms::owner_all);
}

TEST_F(OsTrashVolume, NoTrashOfTheVolumeMeansTheFileStays) {
    TRM_REQUIRE_MOUNT(usb);
    // Someone else's folder, or no folder at all, where the user's trash would be.
    trmtest::writeFile(usb.path() / (".Trash-" + std::to_string(::geteuid())), "not a folder");
    // Falling back to the home trash would mean copying the file to another volume; the call fails
    // instead and leaves the file where it was.
    EXPECT_NE(trash("kept"), 0u);
    EXPECT_EQ(trmtest::readFile(usb.path() / "docs/Plan_trma.pptx"), "kept");
    EXPECT_FALSE(std::filesystem::exists(dir / "data/Trash/files/Plan.pptx"));
}

TEST(OsProcess, RunsWithoutShellAndReportsExit) {
    std::string out;
    // With sh -c, the word after the script becomes $0. The program is given by name alone, so
    // this also covers the search in PATH.
    auto r = os::runProcess("sh", {"sh", "-c", "echo $0; exit 3", "a b;c"}, &out);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(out, "a b;c\n"); // the argument arrived as one word, unexpanded
    // A program that could not be started is reported in startError, apart from the exit code of
    // one that ran.
    EXPECT_NE(os::runProcess("/nonexistent/prog", {"prog"}).startError, 0u);
}

TEST(OsProcess, StartsWithoutWaiting) {
    trmtest::TempDir dir;
    const std::string marker = (dir / "started").string();
    ASSERT_EQ(os::startProcess("sh", {"sh", "-c", "touch \"$0\"", marker}), 0u);
    // The call returns before the program has done its work, so the marker is polled for, 200
    // times 10 ms or about two seconds at most.
    for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(marker));
    // A failed start is still reported at once, although the call does not wait for the program to
    // end.
    EXPECT_EQ(os::startProcess("/nonexistent/prog", {"prog"}), os::ERROR_FILE_NOT_FOUND);
}

TEST(OsProcess, FindsProgramsInPathAndStartsThreads) {
    trmtest::TempDir dir;
    trmtest::writeFile(dir / "tool", "#!/bin/sh\n");
    trmtest::writeFile(dir / "data", "not a program");
    std::filesystem::permissions(dir / "tool", std::filesystem::perms::owner_all);
    std::filesystem::create_directory(dir / "folder");
    const char* saved = std::getenv("PATH");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string old = saved ? saved : "";
    ::setenv("PATH", ("/nonexistent:" + dir.path().string() + ":" + old).c_str(), 1);
    // The first folder in PATH does not exist and must be passed over without ending the search.
    EXPECT_EQ(os::findProgram("tool"), (dir / "tool").string());
    EXPECT_EQ(os::findProgram("data"), "");    // not executable
    EXPECT_EQ(os::findProgram("folder"), "");  // not a file
    EXPECT_EQ(os::findProgram("no-such-tool-here"), "");
    EXPECT_EQ(os::findProgram((dir / "tool").string()), (dir / "tool").string());
    ::setenv("PATH", old.c_str(), 1);

    std::thread thread;
    std::atomic<bool> ran{false};
    ASSERT_EQ(os::startThread(thread, [&] { ran = true; }), os::ERROR_SUCCESS_);
    thread.join();
    EXPECT_TRUE(ran);
    // EAGAIN is what the system gives when no more threads can be created.
    os::injectFault(os::FaultPoint::StartThread, EAGAIN);
    EXPECT_NE(os::startThread(thread, [&] { ran = false; }), os::ERROR_SUCCESS_);
    // After a failed start the thread object must stay empty, since destroying a joinable
    // std::thread ends the program.
    EXPECT_FALSE(thread.joinable());
    // Still true from the first thread: the second body, which would have set it to false, never
    // ran.
    EXPECT_TRUE(ran);
}

TEST(OsChildProcess, WaitsWithATimeLimitWithoutReapingEarly) {
    os::ChildProcess child;
    ASSERT_EQ(child.start("/bin/sh", {"sh", "-c", "sleep 0.3; exit 7"}, false), os::ERROR_SUCCESS_);
    os::ProcessResult r;
    // The child sleeps 300 ms, so a 20 ms limit runs out first. The false result must leave the
    // child waitable, or the exit code 7 below would be lost.
    EXPECT_FALSE(child.wait(20, r));  // still running
    ASSERT_TRUE(child.wait(5000, r));
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 7);
    // The child's end has already been collected, so a further wait returns at once and says so
    // with ERROR_INVALID_HANDLE instead of blocking.
    ASSERT_TRUE(child.wait(-1, r));  // nothing left to wait for
    EXPECT_EQ(r.startError, os::ERROR_INVALID_HANDLE);
}

TEST(OsChildProcess, ReportsDeathBySignalAndStartFailures) {
    os::ChildProcess child;
    // The shell ends itself by a signal: $$ is its own process number.
    ASSERT_EQ(child.start("/bin/sh", {"sh", "-c", "kill -TERM $$"}, false), os::ERROR_SUCCESS_);
    os::ProcessResult r;
    ASSERT_TRUE(child.wait(-1, r));
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.signal, SIGTERM);

    os::ChildProcess missing;
    EXPECT_EQ(missing.start("/nonexistent/prog", {"prog"}, false), os::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(missing.started());
    EXPECT_NE(os::ChildProcess().start("sh", {"sh", "-c", "true"}, false), os::ERROR_SUCCESS_);  // no PATH search
}

TEST(OsChildProcess, NewSessionAndNoInheritedDescriptors) {
    const int fd = ::open("/dev/null", O_RDONLY);  // inheritable
    // Numbers 0 to 2 are the standard streams, which the child has open in any case, so the check
    // needs a higher one.
    ASSERT_GE(fd, 3);
    // The child inspects itself: its descriptor folder must not hold the number, and the sixth
    // field of its stat, the session, must equal its own process number, which is true for the
    // leader of a session.
    const std::string check = "test ! -e /proc/$$/fd/" + std::to_string(fd) +
                              " && test \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$";
    os::ChildProcess child;
    ASSERT_EQ(child.start("/bin/sh", {"sh", "-c", check}, true), os::ERROR_SUCCESS_);
    os::ProcessResult r;
    ASSERT_TRUE(child.wait(-1, r));
    ::close(fd);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
}

// Children of this process that have ended but were not reaped.
int zombieChildren() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string line;
        // Entries that are not processes have no such stat line, and a process may end between the
        // listing and the read; both are skipped.
        if (!std::getline(in, line) || line.rfind(')') == std::string::npos)
            continue;
        // The program name stands in parentheses and may itself contain spaces or parentheses, so
        // parsing starts after the last closing one. The state and the parent's number come next.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        // The comparison adds 1 for a child of this process in state Z, otherwise 0.
        count += state == 'Z' && ppid == ::getpid();
    }
    return count;
}

TEST(OsChildProcess, ADetachedChildIsReapedInTheBackground) {
    {
        os::ChildProcess child;
        ASSERT_EQ(child.start("/bin/sh", {"sh", "-c", "exit 0"}, false), os::ERROR_SUCCESS_);
    }  // detached by the destructor
    ::usleep(50000);
    // Reaping happens in the background at no fixed moment, so the count is polled for up to 500
    // times 10 ms, about five seconds.
    for (int i = 0; i < 500 && zombieChildren() > 0; ++i)
        ::usleep(10000);
    EXPECT_EQ(zombieChildren(), 0);
}

TEST(OsLiveTemporary, AnEndingSignalRemovesWhatIsLiveThenEndsTheProcessByIt) {
    // Each signal ends the child, so each round needs a new child and a new folder.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const trmtest::TempDir dir;
        os::ChildProcess child;
        ASSERT_EQ(child.start(LIVE_TEMPORARY_CHILD, {"live_temporary_child", dir.path().string()}, false),
                  os::ERROR_SUCCESS_);
        os::ProcessResult result;
        // The wait of 10 ms serves as the pause between looks and also notices a child that ended
        // early, which would otherwise just use up the 1000 rounds, about ten seconds.
        for (int i = 0; i < 1000 && !std::filesystem::exists(dir / "ready"); ++i)
            ASSERT_FALSE(child.wait(10, result)) << "ended before it was ready: " << result.exitCode;
        ASSERT_TRUE(std::filesystem::exists(dir / "live.tmp"));
        // Starts at 0 so that a file that could not be read fails the check below.
        long helper = 0;
        std::ifstream(dir / "sleep.pid") >> helper;
        ASSERT_GT(helper, 0);

        long self = 0;
        // The child writes its number to ready.part and renames that file, so once ready exists
        // the number in it is complete.
        std::ifstream(dir / "ready") >> self;
        // Must hold before the kill: a process number of 0 would send the signal to the test's own
        // process group.
        ASSERT_GT(self, 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(self), signal), 0);
        ASSERT_TRUE(child.wait(5000, result)) << "the signal did not end it";
        // The child must die by the signal itself and not exit with a code after cleaning up, so
        // that whoever waits for it can see why it ended.
        EXPECT_FALSE(result.exited);
        EXPECT_EQ(result.signal, signal);
        EXPECT_FALSE(std::filesystem::exists(dir / "live.tmp"));
        EXPECT_FALSE(std::filesystem::exists(dir / "work"));
        // release() took this file off the list before the signal came, so it now belongs to
        // someone else and must stay.
        EXPECT_TRUE(std::filesystem::exists(dir / "released.tmp"));
        // The helper runs in a session of its own and was not sent the signal; it ends just
        // because the child passes its own end on to it.
        EXPECT_TRUE(trmtest::processEnds(helper)) << "its helper program still runs";
    }
}

} // namespace
