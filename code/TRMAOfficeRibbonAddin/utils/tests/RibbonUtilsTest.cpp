/*
 * Tests the add-in's registry, file, folder and text helpers against real keys and files, not
 * mocks. The tests that touch the registry or the disk share a fixture, which seeds values through
 * the registry layer and keeps files below root(); the text conversions need none of that and use
 * a plain TEST. Failures are provoked in three ways: missing names, data of chosen lengths, and
 * faults injected into the os layer, which stay armed until they are used up or cleared. Many
 * checks also look at the output after a failed call, since the helpers promise to leave it alone.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

#include "LaunchTest.h"
#include "TRMAOfficeRibbonAddin/utils/FileUtils.h"
#include "TRMAOfficeRibbonAddin/utils/FolderListing.h"
#include "TRMAOfficeRibbonAddin/utils/ModuleFolder.h"
#include "TRMAOfficeRibbonAddin/utils/RegistryError.h"
#include "TRMAOfficeRibbonAddin/utils/RegistryKey.h"
#include "TRMAOfficeRibbonAddin/utils/RegistryValues.h"
#include "TRMAOfficeRibbonAddin/utils/SystemErrors.h"
#include "TRMAOfficeRibbonAddin/utils/TextUtils.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Files.h"
#include "platform/registry/ValueBytes.h"

namespace fs = std::filesystem;
using qvutils::RegistryError;
using qvutils::RegistryKey;

namespace {

// Adds fault cleanup, a value writer for either hive and a path conversion to the launch fixture.
class RibbonUtilsTest : public LaunchTest {
protected:
    void TearDown() override {
        // Cleared before the base class tears down, so that a fault a test left armed cannot hit
        // that work or the next test.
        os::clearFaults();
        LaunchTest::TearDown();
    }
    // Writes raw bytes under any type, which the add-in's own writers do not offer. A failed
    // ASSERT leaves only this helper, not the test that called it; the test is marked as failed
    // but runs on.
    static void set(registry::RootKey root, std::u16string_view key, std::u16string_view name, std::uint32_t type,
                    const std::string& data) {
        registry::Key k;
        ASSERT_EQ(registry::Key::createForTest(root, key, k), os::ERROR_SUCCESS_);
        ASSERT_EQ(k.setValue(name, type, data), os::ERROR_SUCCESS_);
    }
    static std::u16string wide(const fs::path& p) { return os::fromNativePath(p.string()); }
};

// Walks RegistryKey from the root to a value and covers each answer of getStringValue: text, empty
// text, no value, and the exception for a type other than REG_SZ.
TEST_F(RibbonUtilsTest, RegistryKeyOpensReadsAndListsLikeTheRegistry) {
    set(registry::RootKey::CurrentUser, u"A\\B", u"padded", registry::REG_SZ, registry::szBytes(u"text") + std::string(4, '\0'));
    set(registry::RootKey::CurrentUser, u"A\\B", u"empty", registry::REG_SZ, registry::szBytes(u""));
    set(registry::RootKey::CurrentUser, u"A\\B", u"expand", registry::REG_EXPAND_SZ, registry::szBytes(u"%X%"));
    set(registry::RootKey::CurrentUser, u"A\\B\\second", u"v", registry::REG_SZ, registry::szBytes(u"x"));
    set(registry::RootKey::CurrentUser, u"A\\B\\first", u"v", registry::REG_SZ, registry::szBytes(u"x"));

    auto user = RegistryKey::currentUser();
    // "A" exists by now, so this shows that a missing last part of the path gives null and does
    // not throw.
    EXPECT_EQ(user->openSubkey(u"A\\Missing"), nullptr);
    auto key = user->openSubkey(u"A\\B");
    ASSERT_NE(key, nullptr);
    // Asked for in other case than it was stored, so value names must match without regard to
    // case. The four extra zero bytes are two more NULs after the text, and they are stripped as
    // well.
    EXPECT_EQ(key->getStringValue(u"PADDED"), u"text");
    // An empty value and a missing one must stay distinct: empty text here, nullopt below.
    EXPECT_EQ(key->getStringValue(u"empty"), u"");
    EXPECT_EQ(key->getStringValue(u"missing"), std::nullopt);
    try {
        key->getStringValue(u"expand");
        FAIL() << "a REG_EXPAND_SZ value was read";
    } catch (const RegistryError& e) {
        EXPECT_STREQ(e.what(), "Failed to get size of string value");
    }
    // "second" was created before "first", so this result shows that the names are not sorted.
    EXPECT_EQ(key->getSubkeyNames(), (std::vector<std::u16string>{u"second", u"first"}));
    // The root stays usable after a key made from it is gone.
    key.reset();
    EXPECT_NE(user->openSubkey(u"A"), nullptr);
}

TEST_F(RibbonUtilsTest, RegistryKeyReportsOtherFailuresWithTheirCode) {
    set(registry::RootKey::CurrentUser, u"A", u"v", registry::REG_SZ, registry::szBytes(u"x"));
    // Armed for far more failures than one open can use up, so that repeated attempts inside the
    // layer fail too.
    os::injectFault(os::FaultPoint::OpenFile, EACCES, 100);
    try {
        RegistryKey::currentUser()->openSubkey(u"A");
        FAIL() << "an unreadable hive opened";
    } catch (const RegistryError& e) {
        EXPECT_STREQ(e.what(), "Failed to open key");
        // The injected EACCES must arrive as its Win32 counterpart, not as the errno number.
        EXPECT_EQ(e.code(), os::ERROR_ACCESS_DENIED);
    }
}

// Probes the limits of the 260-unit buffer and the one-byte flag. The types are varied on purpose,
// since these readers look at the length and not at the type.
TEST_F(RibbonUtilsTest, ValueReadersTakeOnlyWhatFitsTheirBuffers) {
    const auto machine = registry::RootKey::LocalMachine;
    const std::u16string key = u"K";
    // The length is given because a string made from the bare literal would end at its first NUL.
    // The bytes are "ab" in UTF-16LE without a terminator.
    const std::string noTerminator("a\0b\0", 4);
    set(machine, key, u"dword", registry::REG_DWORD, registry::dwordBytes(1));
    set(machine, key, u"byte", registry::REG_BINARY, std::string(1, '\1'));
    set(machine, key, u"fits", registry::REG_SZ, registry::szBytes(std::u16string(259, u'x')));
    set(machine, key, u"toolong", registry::REG_SZ, registry::szBytes(std::u16string(260, u'x')));
    set(machine, key, u"unterminated", registry::REG_BINARY, noTerminator);
    set(machine, key, u"fullbuffer", registry::REG_BINARY, std::string(520, 'x'));
    set(machine, key, u"twotexts", registry::REG_MULTI_SZ, registry::multiSzBytes({u"one", u"two"}));

    // A marker: it must survive the four failed reads below.
    std::u16string text = u"kept";
    // 260 characters and the terminator make 522 bytes, over the limit of 520.
    EXPECT_FALSE(readRegistryString(machine, key, u"toolong", text));
    // Exactly 520 bytes, but without a terminator, so there is no room to supply one.
    EXPECT_FALSE(readRegistryString(machine, key, u"fullbuffer", text));
    EXPECT_FALSE(readRegistryString(machine, key, u"missing", text));
    EXPECT_FALSE(readRegistryString(machine, u"NoKey", u"fits", text));
    EXPECT_EQ(text, u"kept");
    // 259 characters and the terminator fill the 260 units exactly.
    EXPECT_TRUE(readRegistryString(machine, key, u"fits", text));
    EXPECT_EQ(text, std::u16string(259, u'x'));
    EXPECT_TRUE(readRegistryString(machine, key, u"unterminated", text));
    EXPECT_EQ(text, u"ab");
    // A REG_MULTI_SZ is read up to its first NUL, which gives the first of its texts.
    EXPECT_TRUE(readRegistryString(machine, key, u"twotexts", text));
    EXPECT_EQ(text, u"one");

    std::uint8_t flag = 7;
    // The dword holds 1 but has four bytes, so it is refused and flag keeps its 7.
    EXPECT_FALSE(readRegistryBool(machine, key, u"dword", flag));
    EXPECT_EQ(flag, 7);
    EXPECT_TRUE(readRegistryBool(machine, key, u"byte", flag));
    EXPECT_EQ(flag, 1);
}

TEST_F(RibbonUtilsTest, ListingsSeparateFoldersFromFilesAndFailOnAMissingFolder) {
    fs::create_directories(root() / "list" / "sub1");
    fs::create_directories(root() / "list" / "sub2");
    trmtest::writeFile(root() / "list" / "file", "x");
    const std::u16string folder = wide(root() / "list");
    auto folders = listDirectories(folder);
    // Sorted because the test does not rely on the order in which the folders are listed.
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::u16string>{folder + u"/sub1", folder + u"/sub2"}));
    EXPECT_EQ(listFiles(folder), (std::vector<std::u16string>{folder + u"/file"}));
    // An empty folder is a valid empty result; the missing one below throws, so the two cannot be
    // confused.
    EXPECT_TRUE(listFiles(folder + u"/sub1").empty());
    EXPECT_THROW(listFiles(folder + u"/missing"), std::system_error);
}

} // namespace

namespace {

// A sink that keeps what it was told.
struct RecordingSink : RegistryErrorSink {
    // what is a view that may end with the call, so its text is copied.
    void registryFailed(std::u16string_view what, os::Win32Error code) override {
        failures.emplace_back(std::u16string(what), code);
    }
    std::vector<std::pair<std::u16string, os::Win32Error>> failures;
};

// Takes values through both hives and through an open key, and checks with the sink that a failure
// is reported exactly when report is set.
TEST_F(RibbonUtilsTest, ValueReadersAndWritersOfBothHivesAndOfOpenKeys) {
    using registry::RootKey;
    const std::u16string key = u"Software\\Alderwyn\\Trimora";
    // Four different bytes, so that a mistake in the byte order would change the number read back.
    ASSERT_TRUE(writeRegistryDword(RootKey::CurrentUser, key, u"number", 0x01020304));
    ASSERT_TRUE(writeRegistryBool(RootKey::CurrentUser, key, u"flag", true));
    set(RootKey::CurrentUser, key, u"text", registry::REG_SZ, registry::szBytes(u"x\u00e9"));
    set(RootKey::CurrentUser, key, u"long", registry::REG_SZ, registry::szBytes(std::u16string(200, u'x')));
    set(RootKey::CurrentUser, key, u"short", registry::REG_BINARY, std::string(2, '\1'));
    set(RootKey::LocalMachine, key, u"number", registry::REG_DWORD, registry::dwordBytes(7));

    std::uint32_t number = 0;
    EXPECT_TRUE(readRegistryDword(RootKey::CurrentUser, key, u"number", number));
    EXPECT_EQ(number, 0x01020304u);
    // The same path and name hold 7 in the machine hive, which shows that the root argument
    // selects the hive.
    EXPECT_TRUE(readRegistryDword(RootKey::LocalMachine, key, u"number", number));
    EXPECT_EQ(number, 7u);
    EXPECT_TRUE(readUserDword(key, u"number", number));
    EXPECT_EQ(number, 0x01020304u);
    // Two bytes are no dword; number must keep the value of the read before.
    EXPECT_FALSE(readUserDword(key, u"short", number));
    EXPECT_EQ(number, 0x01020304u);
    std::uint8_t flag = 0;
    EXPECT_TRUE(readRegistryBool(RootKey::CurrentUser, key, u"flag", flag));
    EXPECT_EQ(flag, 1);
    std::u16string text;
    EXPECT_TRUE(readUserString(key, u"text", text));
    EXPECT_EQ(text, u"x\u00e9");
    // 200 characters and the terminator make 402 bytes: over the 256 of the user reader, but
    // within the 520 of readRegistryString below.
    EXPECT_FALSE(readUserString(key, u"long", text)); // 127 characters at most there
    EXPECT_TRUE(readRegistryString(RootKey::CurrentUser, key, u"long", text));

    EXPECT_TRUE(deleteUserValue(key, u"number"));
    // The value is gone while its key remains, so the second deletion has nothing to delete and
    // answers false.
    EXPECT_FALSE(deleteUserValue(key, u"number"));
    EXPECT_FALSE(deleteUserValue(u"Software\\Missing", u"number"));
    registry::Key missing;  // not made for the deletion
    EXPECT_EQ(registry::Key::open(RootKey::CurrentUser, u"Software\\Missing", true, missing), os::ERROR_FILE_NOT_FOUND);

    // Open keys, reporting to a sink when asked.
    registry::Key open;
    // The key exists already; create opens it for writing, and the values written above by path
    // are reachable through it.
    ASSERT_EQ(registry::Key::create(key, open), os::ERROR_SUCCESS_);
    RecordingSink sink;
    ASSERT_TRUE(writeKeyBool(open, u"bool", true));
    ASSERT_TRUE(writeKeyString(open, u"wide", std::u16string_view(u"caf\u00e9")));
    ASSERT_TRUE(writeKeyString(open, u"narrow", std::string_view("\xe2\x82\xac")));
    // Bytes that are not UTF-8 are refused, and the value stored before stays.
    EXPECT_FALSE(writeKeyString(open, u"narrow", std::string_view("caf\xe9")));
    std::uint32_t type = 0;
    std::string data;
    ASSERT_EQ(open.queryValue(u"wide", type, data), os::ERROR_SUCCESS_);
    EXPECT_EQ(type, registry::REG_SZ);
    // Four characters in UTF-16LE are 8 bytes; a stored terminator would make them 10. The length
    // is given because the data contains zero bytes.
    EXPECT_EQ(data, std::string("c\0a\0f\0\xe9\0", 8)); // no terminator
    bool value = false, exists = true;
    // With exists given a missing value counts as success, so nothing goes to the sink although
    // report is set.
    EXPECT_TRUE(readKeyBool(open, u"missing", sink, true, value, &exists));
    EXPECT_FALSE(exists);
    EXPECT_FALSE(readKeyBool(open, u"bool", sink, false, value)); // one byte: no 32-bit flag
    EXPECT_TRUE(sink.failures.empty());
    // Written by path through another key object and then read through the one still open, which
    // must see the change.
    ASSERT_TRUE(writeRegistryDword(RootKey::CurrentUser, key, u"dword", 2));
    EXPECT_TRUE(readKeyBool(open, u"dword", sink, true, value, &exists));
    EXPECT_TRUE(value && exists);
    EXPECT_TRUE(readKeyDword(open, u"dword", sink, true, number));
    EXPECT_EQ(number, 2u);
    EXPECT_TRUE(readKeyString(open, u"wide", sink, true, text));
    EXPECT_EQ(text, u"caf\u00e9");
    std::string utf8;
    EXPECT_TRUE(readKeyString(open, u"narrow", sink, true, utf8));
    EXPECT_EQ(utf8, "\xe2\x82\xac");
    // Reported: this becomes the single entry expected in the sink below.
    EXPECT_FALSE(readKeyDword(open, u"missing", sink, true, number));
    // The same failure with report off, which must leave no second entry.
    EXPECT_FALSE(readKeyString(open, u"missing", sink, false, text));
    EXPECT_EQ(sink.failures, (std::vector<std::pair<std::u16string, os::Win32Error>>{{u"missing", os::ERROR_FILE_NOT_FOUND}}));
}

// The machine's hive: read by anyone, written only where the process may change it.
TEST_F(RibbonUtilsTest, MachineKeysAreWrittenOnlyWhereTheHiveMayBeChanged) {
    // One sink and one MachineKey serve the whole test, so the final check covers the failures of
    // all the opens, in order.
    RecordingSink sink;
    MachineKey key;
    EXPECT_FALSE(openMachineKey(u"Software\\Missing", false, key, sink));
    ASSERT_TRUE(openMachineKey(u"Software\\Alderwyn", true, key, sink));
    EXPECT_TRUE(key.writable);
    EXPECT_TRUE(writeKeyBool(key.key, u"b", false));
    // Opening into the same MachineKey again must reset writable, or the flag would still tell of
    // the open for writing.
    ASSERT_TRUE(openMachineKey(u"Software\\Alderwyn", false, key, sink));
    EXPECT_FALSE(key.writable);
    // The key was opened for reading, so the write fails although the hive itself may be changed,
    // as the write by path below shows.
    EXPECT_FALSE(writeKeyBool(key.key, u"b", true));
    EXPECT_TRUE(writeRegistryBool(registry::RootKey::LocalMachine, u"Software\\Alderwyn", u"c", true));

    // A machine hive in a folder the process may not change.
    trmtest::ScopedEnv machine("XDG_CONFIG_DIRS", "/proc/trimora-machine");
    // The writers by path take no sink, so this refusal must not show up in the failures checked
    // below.
    EXPECT_FALSE(writeRegistryDword(registry::RootKey::LocalMachine, u"Software\\Alderwyn", u"c", 1));
    EXPECT_FALSE(openMachineKey(u"Software\\Alderwyn", true, key, sink));
    EXPECT_EQ(sink.failures, (std::vector<std::pair<std::u16string, os::Win32Error>>{
                                 {u"Software\\Missing", os::ERROR_FILE_NOT_FOUND},
                                 {u"Software\\Alderwyn", os::ERROR_ACCESS_DENIED}}));
}

// Runs the file helpers on a tree three folders deep, then the removals: plain, recursive, of a
// link, and with retries.
TEST_F(RibbonUtilsTest, FilesAndFolderTrees) {
    const fs::path tree = root() / "tree";
    fs::create_directories(tree / "sub" / "deeper");
    trmtest::writeFile(tree / "a.txt", "a");
    trmtest::writeFile(tree / "sub" / "b.txt", "bb");
    trmtest::writeFile(tree / "sub" / "deeper" / "c.txt", "ccc");
    const std::u16string path = wide(tree);

    EXPECT_TRUE(pathExists(path + u"/a.txt"));
    EXPECT_FALSE(pathExists(path + u"/missing"));
    // The file holds "ccc", three bytes.
    EXPECT_EQ(fileSize(path + u"/sub/deeper/c.txt"), 3);
    EXPECT_THROW(fileSize(path + u"/missing"), std::system_error);

    ASSERT_TRUE(copyFolderTree(path, wide(root() / "copy")));
    EXPECT_EQ(trmtest::readFile(root() / "copy/sub/deeper/c.txt"), "ccc");
    EXPECT_EQ(trmtest::readFile(root() / "copy/a.txt"), "a");
    // A missing source answers false, where fileSize above throws.
    EXPECT_FALSE(copyFolderTree(path + u"/missing", wide(root() / "copy2")));

    EXPECT_FALSE(removePath(path + u"/sub"));  // not empty
    EXPECT_TRUE(removePath(path + u"/a.txt"));
    EXPECT_FALSE(removePath(path + u"/a.txt"));
    // A link is removed itself, also one to a folder; what it points to stays.
    fs::create_directory_symlink(tree / "sub", tree / "link");
    // Removing the link works although the folder it points to is not empty, a case removePath
    // refuses when given the folder itself.
    EXPECT_TRUE(removePath(path + u"/link"));
    EXPECT_FALSE(fs::is_symlink(tree / "link"));
    EXPECT_TRUE(fs::exists(tree / "sub" / "b.txt"));
    EXPECT_FALSE(removeFolderTree(path + u"/sub/b.txt")); // a file is no folder tree
    EXPECT_TRUE(removeFolderTree(path + u"/sub"));
    EXPECT_FALSE(fs::exists(tree / "sub"));

    // Retries: a failure that goes away, and one that stays until the time is up.
    trmtest::writeFile(tree / "d.txt", "d");
    // Two failures and then success: the retries must outlast the fault well within the 1000
    // milliseconds.
    os::injectFault(os::FaultPoint::Delete, EBUSY, 2);
    EXPECT_TRUE(removePathWithRetry(path + u"/d.txt", 1000, 1));
    EXPECT_FALSE(fs::exists(tree / "d.txt"));
    // More failures than the 30 milliseconds leave time for, so the removal has to give up.
    os::injectFault(os::FaultPoint::Delete, EBUSY, 100);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(removeFolderTreeWithRetry(wide(root() / "copy"), 30, 10));
    // Giving up earlier would mean that the time allowed for retries was not used. No upper bound
    // is checked, as that would depend on the load of the machine.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    os::clearFaults();
    // With the fault gone the same call succeeds, so the earlier failure came from the fault and
    // not from the folder.
    EXPECT_TRUE(removeFolderTreeWithRetry(wide(root() / "copy"), 30, 10));
}

// Copies over an existing file and checks contents and time together, since writing the contents
// would by itself change the modified time.
TEST_F(RibbonUtilsTest, ContentsCopiedKeepTheTargetsTimesAndModifiedTimesAreFileTimes) {
    const fs::path source = root() / "source", target = root() / "target";
    trmtest::writeFile(source, std::string(1000, 's'));
    // Longer than the source, so the first copy must also cut off the old tail of 4000 bytes.
    trmtest::writeFile(target, std::string(5000, 't'));
    // setFileTimes takes nanoseconds since 1970: 1700000000 seconds times 1000000000.
    const std::int64_t lastYear = 1700000000LL * 1000000000LL;
    ASSERT_EQ(os::setFileTimes(wide(target), lastYear, lastYear), os::ERROR_SUCCESS_);
    // The chunks cover a single byte, a size that does not divide 1000 (142 chunks of 7 leave 6
    // bytes), and one larger than the whole source.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        ASSERT_TRUE(copyFileContentsKeepingTimes(wide(source), wide(target), chunk)) << chunk;
        EXPECT_EQ(trmtest::readFile(target), std::string(1000, 's'));
        // A file time counts units of 100 nanoseconds from 1601. The first number is 1970 on that
        // scale, the second is 1700000000 seconds times 10000000.
        EXPECT_EQ(lastModifiedTime(wide(target)), 116444736000000000ull + 17000000000000000ull);
    }
    // A target that does not exist is created; there are no times to keep.
    EXPECT_TRUE(copyFileContentsKeepingTimes(wide(source), wide(root() / "new"), 64));
    EXPECT_EQ(trmtest::readFile(root() / "new"), std::string(1000, 's'));
    EXPECT_FALSE(copyFileContentsKeepingTimes(wide(root() / "missing"), wide(target), 64));
    // A chunk of 0 bytes could never make progress, so it is refused.
    EXPECT_FALSE(copyFileContentsKeepingTimes(wide(source), wide(target), 0));

    // The message is appended, so the text already there must remain in front.
    std::u16string errorText = u"before: ";
    EXPECT_EQ(lastModifiedTime(wide(root() / "missing"), &errorText), 0u);
    EXPECT_EQ(errorText, u"before: Unable to open file: The system cannot find the file specified.");
    EXPECT_EQ(systemErrorText(os::ERROR_ACCESS_DENIED), u"Access is denied.");
    // A code without a system message gives empty text.
    EXPECT_EQ(systemErrorText(65000), u"");
}

// Asks for folders by module and by purpose, in the wide and the narrow form, which must agree.
TEST_F(RibbonUtilsTest, ModuleAndKnownFolders) {
    EXPECT_EQ(moduleFolder(), wide(fs::path(TRM_RIBBON_UTILS_TESTS).parent_path()));
    // nullptr picks the narrow overload, where it stands for the running module just as no
    // argument does above.
    EXPECT_EQ(moduleFolder(nullptr), fs::path(TRM_RIBBON_UTILS_TESTS).parent_path().string());
    // The C library is loaded in this process, but its folder differs between systems, so the test
    // checks that the file is there and not a fixed path.
    const std::u16string libc = moduleFolder(u"libc.so.6");
    EXPECT_TRUE(fs::exists(fs::path(os::nativePath(libc)) / "libc.so.6")) << os::nativePath(libc);
    EXPECT_EQ(moduleFolder("libc.so.6"), os::nativePath(libc));
    // A module that is not loaded gives an empty folder, not an exception.
    EXPECT_EQ(moduleFolder(u"libNotLoaded.so"), u"");
    EXPECT_EQ(moduleFolder("libNotLoaded.so"), "");

    EXPECT_EQ(roamingAppDataFolder(), wide(root() / "config"));
    // Set for this test only; the local folder must follow the variable.
    trmtest::ScopedEnv data("XDG_DATA_HOME", (root() / "data").string());
    EXPECT_EQ(localAppDataFolder(), wide(root() / "data"));
}

TEST(RibbonTextUtils, ConversionsAndSmallTextHelpers) {
    EXPECT_EQ(toWide("caf\xe9", os::CodePage::Ansi1252), u"caf\u00e9");
    EXPECT_EQ(ansiToWide("\x80"), u"\u20ac");
    EXPECT_EQ(utf8ToWide("caf\xc3\xa9"), u"caf\u00e9");
    // A lead byte without its continuation is not UTF-8, and the whole result is empty.
    EXPECT_EQ(utf8ToWide("\xc3"), u"");
    EXPECT_EQ(toNarrow(u"\u20ac", os::CodePage::Ansi1252), "\x80");
    // The plain conversion puts "?" for a character the code page lacks; the lossless one below
    // gives empty text for such a character.
    EXPECT_EQ(wideToAnsi(u"a\u4e2d"), "a?");
    EXPECT_EQ(wideToUtf8(u"\u4e2d"), "\xe4\xb8\xad");
    // The same letter is E9 in Windows-1252 and 82 in code page 437, so the code page argument
    // really matters.
    EXPECT_EQ(toNarrow(u"\u00e9", os::CodePage::Oem437), "\x82");

    // One path that Windows-1252 can hold, one that it cannot, and the empty text, which gives
    // empty text without being a failure.
    const std::pair<std::u16string, std::string> lossless[] = {
        {u"C:/Docs/caf\u00e9.docx", "C:/Docs/caf\xe9.docx"}, {u"/home/\u4e2d.docx", ""}, {u"", ""}};
    for (const auto& [text, ansi] : lossless) {
        EXPECT_EQ(toAnsiIfLossless(text), ansi);
        EXPECT_EQ(shortAnsiPath(text), ansi); // no short names to fall back on
    }

    EXPECT_EQ(intToText(0), u"0");
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest value
    // cannot be written as one literal.
    EXPECT_EQ(intToText(-2147483647 - 1), u"-2147483648");
    EXPECT_EQ(intToText(2147483647), u"2147483647");
    // In the first case the separator is a comma and a space: the comma after "b" is followed by
    // another comma, so it stays in the piece "b,". A separator alone gives two empty pieces, and
    // empty text gives one.
    const std::pair<std::pair<std::u16string, std::u16string>, std::vector<std::u16string>> splits[] = {
        {{u"a, b,, c", u", "}, {u"a", u"b,", u"c"}},
        {{u"a,,b", u","}, {u"a", u"", u"b"}},
        {{u",", u","}, {u"", u""}},
        {{u"", u","}, {u""}},
        {{u"abc", u""}, {u"abc"}},
    };
    for (const auto& [input, pieces] : splits)
        EXPECT_EQ(splitText(input.first, input.second), pieces);

    EXPECT_EQ(bytesOfText("ab"), (std::vector<std::uint8_t>{'a', 'b', 0}));
    const std::uint8_t bytes[] = {'x', 'y', 0, 'z'};
    // The 0 byte ends the text before the limit of 4; in the next check the limit of 1 ends it
    // before the 0 byte.
    EXPECT_EQ(textOfBytes(bytes, 4), "xy");
    EXPECT_EQ(textOfBytes(bytes, 1), "x");
    // No 0 byte follows the last element, so only the limit keeps the read inside the array.
    EXPECT_EQ(textOfBytes(bytes + 3, 1), "z");
}

} // namespace
