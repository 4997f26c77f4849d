/*
 * Tests keys, hive files and the file format against files in a temporary folder. The fixture
 * points HOME and both XDG variables into that folder before a test and puts the old values back
 * after it, so the hive paths lead there. Some tests store through Key and then inspect the JSON
 * file, others write the file by hand and read it through Key. Two more set forked processes
 * against each other and make folder creation fail.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Text.h"
#include "platform/registry/Hive.h"
#include "platform/registry/Key.h"

using namespace registry;
namespace fs = std::filesystem;

namespace {

// Appends one char at a time, so zero bytes inside the list are kept; a C string would end at the
// first.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    return s;
}

// The environment belongs to the whole process, so a test that left it changed would affect the
// ones run after it.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "HOME"}) {
            const char* old = std::getenv(name);
            // The text is copied because the pointer from getenv may not outlive the setenv calls
            // below. nullopt marks a variable that was not set, so that TearDown removes it and
            // does not leave it empty.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        ::setenv("HOME", dir_.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", ((dir_.path() / "machine").string() + ":/etc/xdg").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            value ? (void)::setenv(name.c_str(), value->c_str(), 1) : (void)::unsetenv(name.c_str());
    }
    fs::path userHive() const { return dir_.path() / "config/Alderwyn/registry/HKCU.json"; }
    // XDG_CONFIG_DIRS names two folders here; the machine hive is expected under the first.
    fs::path machineHive() const { return dir_.path() / "machine/Alderwyn/registry/HKLM.json"; }

    trmtest::TempDir dir_;
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace

TEST_F(RegistryTest, HivesLiveInTheConfigFolders) {
    Key key;
    ASSERT_EQ(Key::create(u"Software\\Alderwyn", key), os::ERROR_SUCCESS_);
    EXPECT_TRUE(fs::exists(userHive()));
    EXPECT_FALSE(fs::exists(machineHive()));  // create() always works in the user's hive
    ASSERT_EQ(Key::createForTest(RootKey::LocalMachine, u"Software", key), os::ERROR_SUCCESS_);
    EXPECT_TRUE(fs::exists(machineHive()));
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndExactBytes) {
    // Rows that fit their type stand beside rows that do not: no terminator, an odd byte count, a
    // two-byte REG_DWORD, a list with an empty entry, the lone surrogate 0xD800. A readable form
    // that changed a single byte of these would fail the comparison below.
    const std::vector<Value> stored{
        {u"text", REG_SZ, bytes({'a', 0, 'b', 0, 0, 0})},
        {u"no terminator", REG_SZ, bytes({'a', 0})},
        {u"odd", REG_SZ, bytes({'a', 0, 'b'})},
        {u"empty", REG_SZ, ""},
        {u"dword", REG_DWORD, bytes({1, 2, 3, 4})},
        {u"short dword", REG_DWORD, bytes({1, 0})},
        {u"flag", REG_BINARY, bytes({1})},
        {u"list", REG_MULTI_SZ, bytes({'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0})},
        {u"empty list", REG_MULTI_SZ, bytes({0, 0})},
        {u"list with hole", REG_MULTI_SZ, bytes({'a', 0, 0, 0, 0, 0, 'b', 0, 0, 0, 0, 0})},
        {u"surrogate", REG_SZ, bytes({0x00, 0xD8, 0, 0})},
        {u"", 11, bytes({0xFF})},  // the default value, a type without a name
    };
    Key writer;
    ASSERT_EQ(Key::create(u"Software\\Test", writer), os::ERROR_SUCCESS_);
    for (const auto& v : stored)
        ASSERT_EQ(writer.setValue(v.name, v.type, v.data), os::ERROR_SUCCESS_) << os::utf16ToUtf8(v.name).value();

    Key reader;
    ASSERT_EQ(Key::open(RootKey::CurrentUser, u"Software\\Test", false, reader), os::ERROR_SUCCESS_);
    for (const auto& v : stored) {
        std::uint32_t type = 0;
        std::string data;
        ASSERT_EQ(reader.queryValue(v.name, type, data), os::ERROR_SUCCESS_);
        EXPECT_EQ(type, v.type) << os::utf16ToUtf8(v.name).value();
        EXPECT_EQ(data, v.data) << os::utf16ToUtf8(v.name).value();
    }
    std::vector<Value> listed;
    ASSERT_EQ(reader.enumValues(listed), os::ERROR_SUCCESS_);
    EXPECT_EQ(listed.size(), stored.size());

    // Values that have a readable form are written in it.
    const std::string file = trmtest::readFile(userHive());
    // The six bytes of "text" are a, b and the NUL, which the "text" form adds again on reading.
    EXPECT_NE(file.find("\"text\": \"ab\""), std::string::npos) << file;
    // Bytes 1, 2, 3, 4 are 0x04030201, which is 67305985 in decimal.
    EXPECT_NE(file.find("\"number\": 67305985"), std::string::npos);
    // The two-byte REG_DWORD has to stay hexadecimal, since "number" would read back as four
    // bytes.
    EXPECT_NE(file.find("\"data\": \"0100\""), std::string::npos);
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirCase) {
    Key key;
    ASSERT_EQ(Key::create(u"Software\\Alderwyn\\Trimora", key), os::ERROR_SUCCESS_);
    ASSERT_EQ(key.setValue(u"Modifier", REG_SZ, bytes({'x', 0, 0, 0})), os::ERROR_SUCCESS_);
    // Finds the value stored as Modifier and replaces its data; the first spelling remains. With
    // the accented name that makes two values, not three.
    ASSERT_EQ(key.setValue(u"MODIFIER", REG_SZ, bytes({'y', 0, 0, 0})), os::ERROR_SUCCESS_);
    ASSERT_EQ(key.setValue(u"\u00c9t\u00e9", REG_BINARY, bytes({1})), os::ERROR_SUCCESS_);

    Key other;
    // Differs in case from the created path and ends in a backslash, which splitting drops.
    ASSERT_EQ(Key::open(RootKey::CurrentUser, u"SOFTWARE\\alderwyn\\TRIMORA\\", false, other), os::ERROR_SUCCESS_);
    std::vector<Value> values;
    ASSERT_EQ(other.enumValues(values), os::ERROR_SUCCESS_);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, u"Modifier");
    EXPECT_EQ(values[0].data, bytes({'y', 0, 0, 0}));
    std::uint32_t type;
    std::string data;
    // Both letters É and é are swapped in case, so comparing without case must go beyond ASCII.
    EXPECT_EQ(other.queryValue(u"\u00e9T\u00c9", type, data), os::ERROR_SUCCESS_);

    Key again;
    // Three of the four names exist in another case, so only Desktop is added and Software still
    // lists one Alderwyn.
    ASSERT_EQ(Key::create(u"software\\ALDERWYN\\trimora\\Desktop", again), os::ERROR_SUCCESS_);
    Key parent;
    ASSERT_EQ(Key::open(RootKey::CurrentUser, u"Software", false, parent), os::ERROR_SUCCESS_);
    std::vector<std::u16string> subkeys;
    ASSERT_EQ(parent.enumSubkeys(subkeys), os::ERROR_SUCCESS_);
    EXPECT_EQ(subkeys, (std::vector<std::u16string>{u"Alderwyn"}));
}

TEST_F(RegistryTest, MissingKeysValuesAndReadOnlyKeys) {
    Key key;
    // No hive file exists yet; it reads as an empty hive, so the answer is a missing key and not a
    // file error.
    EXPECT_EQ(Key::open(RootKey::CurrentUser, u"Software", false, key), os::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key.isOpen());
    ASSERT_EQ(Key::create(u"Software\\A\\B", key), os::ERROR_SUCCESS_);
    ASSERT_EQ(key.setValue(u"v", REG_DWORD, bytes({1, 0, 0, 0})), os::ERROR_SUCCESS_);

    Key readOnly;
    ASSERT_EQ(Key::open(RootKey::CurrentUser, u"Software\\A\\B", true, readOnly), os::ERROR_SUCCESS_);
    EXPECT_EQ(readOnly.setValue(u"v", REG_DWORD, bytes({2, 0, 0, 0})), os::ERROR_ACCESS_DENIED);
    std::uint32_t type;
    std::string data;
    EXPECT_EQ(readOnly.queryValue(u"w", type, data), os::ERROR_FILE_NOT_FOUND);

    // Removes the value stored as v. The second call then finds nothing, and the read-only key
    // sees the removal too because it reads the file again.
    EXPECT_EQ(key.deleteValue(u"V"), os::ERROR_SUCCESS_);
    EXPECT_EQ(key.deleteValue(u"v"), os::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(readOnly.queryValue(u"v", type, data), os::ERROR_FILE_NOT_FOUND);

    Key top;
    ASSERT_EQ(Key::create(u"Software", top), os::ERROR_SUCCESS_);
    EXPECT_EQ(top.deleteTree(u"a"), os::ERROR_SUCCESS_);  // A and B below it
    // The key was open before its branch went, so the answer differs from that for a missing
    // value.
    EXPECT_EQ(readOnly.queryValue(u"v", type, data), ERROR_KEY_DELETED);
    // Writing through a deleted key must fail and not create the path again.
    EXPECT_EQ(key.setValue(u"v", REG_DWORD, bytes({1, 0, 0, 0})), ERROR_KEY_DELETED);
    // A fresh open has no earlier key to call deleted, so it reports a missing one.
    EXPECT_EQ(Key::open(RootKey::CurrentUser, u"Software\\A", false, key), os::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(top.deleteTree(u"A"), os::ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, HandWrittenMachineHiveIsRead) {
    fs::create_directories(machineHive().parent_path());
    // Covers the forms a person may write: a type by name or by number (3 is REG_BINARY),
    // hexadecimal digits in either case, a value without data, and two names that differ only in
    // case.
    trmtest::writeFile(machineHive(), R"({
        "subkeys": {"Software": {"values": {
            "Text": {"type": "REG_SZ", "text": "Print"},
            "Number": {"type": "REG_DWORD", "number": 2},
            "List": {"type": "REG_MULTI_SZ", "texts": ["a", "b"]},
            "Raw": {"type": 3, "data": "0A0b"},
            "Nothing": {"type": "REG_BINARY"},
            "text": {"type": "REG_SZ", "text": "second of the same name: ignored"}
        }}}
    })");
    Key key;
    ASSERT_EQ(Key::open(RootKey::LocalMachine, u"Software", true, key), os::ERROR_SUCCESS_);
    // "Print" is five units and a NUL, so 12 bytes; the number 2 becomes four bytes, lowest first.
    const std::map<std::u16string, std::pair<std::uint32_t, std::string>> expected{
        {u"Text", {REG_SZ, bytes({'P', 0, 'r', 0, 'i', 0, 'n', 0, 't', 0, 0, 0})}},
        {u"Number", {REG_DWORD, bytes({2, 0, 0, 0})}},
        {u"List", {REG_MULTI_SZ, bytes({'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0})}},
        {u"Raw", {REG_BINARY, bytes({0x0A, 0x0B})}},
        {u"Nothing", {REG_BINARY, ""}},
    };
    for (const auto& [name, value] : expected) {
        std::uint32_t type;
        std::string data;
        ASSERT_EQ(key.queryValue(name, type, data), os::ERROR_SUCCESS_);
        EXPECT_EQ(type, value.first);
        EXPECT_EQ(data, value.second);
    }
}

TEST_F(RegistryTest, DamagedHiveReadsAsEmptyAndIsNeverOverwritten) {
    fs::create_directories(userHive().parent_path());
    // After the cut-off text come a digit that is not hexadecimal, an unknown type name, a key
    // name containing a backslash, which no split path could match, and an array where an object
    // belongs.
    const std::vector<std::string> damaged{
        "{\"subkeys\": {\"Software\": ",  // cut short
        "{\"values\": {\"x\": {\"type\": \"REG_SZ\", \"data\": \"0g\"}}}",
        "{\"values\": {\"x\": {\"type\": \"REG_WHAT\"}}}",
        "{\"subkeys\": {\"a\\\\b\": {}}}",
        "[]",
    };
    for (const auto& text : damaged) {
        trmtest::writeFile(userHive(), text);
        Key key;
        // The same damage gives two answers: open() reports a missing key, create() reports
        // ERROR_BADDB.
        EXPECT_EQ(Key::open(RootKey::CurrentUser, u"", false, key), os::ERROR_FILE_NOT_FOUND) << text;
        EXPECT_EQ(Key::create(u"Software", key), ERROR_BADDB) << text;
        // The file must still hold the same bytes after the refused create().
        EXPECT_EQ(trmtest::readFile(userHive()), text);
    }
    // Each round opens two braces, so 600 rounds need the 1200 closing ones below. The text is
    // therefore well-formed JSON, and only its depth can make parse fail.
    std::string deep;
    for (int i = 0; i < 600; ++i)
        deep += "{\"subkeys\": {\"k\": ";
    HiveKey content;
    EXPECT_FALSE(Hive::parse(deep + "{}" + std::string(1200, '}'), content));
}

TEST_F(RegistryTest, ConcurrentWritersInTwoProcessesLoseNothing) {
    Key setup;
    ASSERT_EQ(Key::create(u"Software\\Race", setup), os::ERROR_SUCCESS_);
    constexpr int perProcess = 60;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            Key key;
            // The comparison counts as 0 or 1, so failures adds up all failed calls and decides
            // the exit status.
            int failures = Key::create(u"Software\\Race", key) != os::ERROR_SUCCESS_;
            for (int i = 0; i < perProcess; ++i) {
                // The prefix keeps the names of the two processes apart and the two digits run
                // from 00 to 59, so no write replaces another.
                std::u16string name = c == 0 ? u"first " : u"second ";
                name += static_cast<char16_t>(u'0' + i / 10);
                name += static_cast<char16_t>(u'0' + i % 10);
                failures += key.setValue(name, REG_DWORD, bytes({c, i, 0, 0})) != os::ERROR_SUCCESS_;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
    }
    // Both children must have ended before the values are counted. They leave through _exit, so
    // neither runs the rest of the test or the fixture's destructors.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<Value> values;
    ASSERT_EQ(setup.enumValues(values), os::ERROR_SUCCESS_);
    // A writer that changed an outdated copy would drop the other's values, and the count would
    // fall below 120.
    EXPECT_EQ(values.size(), 2u * perProcess);
}

// A write leaves the hive alone in its folder (no lock file), and a folder that cannot be made is
// the failure reported, not the file that could then not be opened in it.
TEST_F(RegistryTest, AWriteLeavesNoLockFileAndReportsAFolderThatCannotBeMade) {
    Key key;
    ASSERT_EQ(Key::create(u"Software\\Alderwyn", key), os::ERROR_SUCCESS_);
    ASSERT_EQ(key.setValue(u"v", REG_DWORD, bytes({1, 0, 0, 0})), os::ERROR_SUCCESS_);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(userHive().parent_path()))
        names.push_back(entry.path().filename().string());
    // The temporary sibling must be gone as well, renamed into place.
    EXPECT_EQ(names, std::vector<std::string>{"HKCU.json"});

    // Only the user's hive has been written so far, so the machine hive's folders still have to be
    // made and the fault is met. EACCES must come back as ERROR_ACCESS_DENIED.
    os::injectFault(os::FaultPoint::CreateDirectory, EACCES, 100);
    EXPECT_EQ(Key::createForTest(RootKey::LocalMachine, u"Software", key), os::ERROR_ACCESS_DENIED);
    // Cleared before the last check so that the fault does not reach later tests.
    os::clearFaults();
    EXPECT_FALSE(fs::exists(machineHive().parent_path()));
}
