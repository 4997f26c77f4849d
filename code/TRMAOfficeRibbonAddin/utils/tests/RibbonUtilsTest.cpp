#include <algorithm>
#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

#include "LaunchTest.h"
#include "TRMAOfficeRibbonAddin/utils/FolderListing.h"
#include "TRMAOfficeRibbonAddin/utils/RegistryError.h"
#include "TRMAOfficeRibbonAddin/utils/RegistryKey.h"
#include "TRMAOfficeRibbonAddin/utils/RegistryValues.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Files.h"
#include "platform/registry/ValueBytes.h"

namespace fs = std::filesystem;
using qvutils::RegistryError;
using qvutils::RegistryKey;

namespace {

class RibbonUtilsTest : public LaunchTest {
protected:
    void TearDown() override {
        os::clearFaults();
        LaunchTest::TearDown();
    }
    static void set(registry::RootKey root, std::u16string_view key, std::u16string_view name, std::uint32_t type,
                    const std::string& data) {
        registry::Key k;
        ASSERT_EQ(registry::Key::createForTest(root, key, k), os::ERROR_SUCCESS_);
        ASSERT_EQ(k.setValue(name, type, data), os::ERROR_SUCCESS_);
    }
    static std::u16string wide(const fs::path& p) { return os::fromNativePath(p.string()); }
};

TEST_F(RibbonUtilsTest, RegistryKeyOpensReadsAndListsLikeTheRegistry) {
    set(registry::RootKey::CurrentUser, u"A\\B", u"padded", registry::REG_SZ, registry::szBytes(u"text") + std::string(4, '\0'));
    set(registry::RootKey::CurrentUser, u"A\\B", u"empty", registry::REG_SZ, registry::szBytes(u""));
    set(registry::RootKey::CurrentUser, u"A\\B", u"expand", registry::REG_EXPAND_SZ, registry::szBytes(u"%X%"));
    set(registry::RootKey::CurrentUser, u"A\\B\\second", u"v", registry::REG_SZ, registry::szBytes(u"x"));
    set(registry::RootKey::CurrentUser, u"A\\B\\first", u"v", registry::REG_SZ, registry::szBytes(u"x"));

    auto user = RegistryKey::currentUser();
    EXPECT_EQ(user->openSubkey(u"A\\Missing"), nullptr);
    auto key = user->openSubkey(u"A\\B");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->getStringValue(u"PADDED"), u"text");
    EXPECT_EQ(key->getStringValue(u"empty"), u"");
    EXPECT_EQ(key->getStringValue(u"missing"), std::nullopt);
    try {
        key->getStringValue(u"expand");
        FAIL() << "a REG_EXPAND_SZ value was read";
    } catch (const RegistryError& e) {
        EXPECT_STREQ(e.what(), "Failed to get size of string value");
    }
    EXPECT_EQ(key->getSubkeyNames(), (std::vector<std::u16string>{u"second", u"first"}));
    // The root stays usable after a key made from it is gone.
    key.reset();
    EXPECT_NE(user->openSubkey(u"A"), nullptr);
}

TEST_F(RibbonUtilsTest, RegistryKeyReportsOtherFailuresWithTheirCode) {
    set(registry::RootKey::CurrentUser, u"A", u"v", registry::REG_SZ, registry::szBytes(u"x"));
    os::injectFault(os::FaultPoint::OpenFile, EACCES, 100);
    try {
        RegistryKey::currentUser()->openSubkey(u"A");
        FAIL() << "an unreadable hive opened";
    } catch (const RegistryError& e) {
        EXPECT_STREQ(e.what(), "Failed to open key");
        EXPECT_EQ(e.code(), os::ERROR_ACCESS_DENIED);
    }
}

TEST_F(RibbonUtilsTest, ValueReadersTakeOnlyWhatFitsTheirBuffers) {
    const auto machine = registry::RootKey::LocalMachine;
    const std::u16string key = u"K";
    const std::string noTerminator("a\0b\0", 4);
    set(machine, key, u"dword", registry::REG_DWORD, registry::dwordBytes(1));
    set(machine, key, u"byte", registry::REG_BINARY, std::string(1, '\1'));
    set(machine, key, u"fits", registry::REG_SZ, registry::szBytes(std::u16string(259, u'x')));
    set(machine, key, u"toolong", registry::REG_SZ, registry::szBytes(std::u16string(260, u'x')));
    set(machine, key, u"unterminated", registry::REG_BINARY, noTerminator);
    set(machine, key, u"fullbuffer", registry::REG_BINARY, std::string(520, 'x'));
    set(machine, key, u"twotexts", registry::REG_MULTI_SZ, registry::multiSzBytes({u"one", u"two"}));

    std::u16string text = u"kept";
    EXPECT_FALSE(readRegistryString(machine, key, u"toolong", text));
    EXPECT_FALSE(readRegistryString(machine, key, u"fullbuffer", text));
    EXPECT_FALSE(readRegistryString(machine, key, u"missing", text));
    EXPECT_FALSE(readRegistryString(machine, u"NoKey", u"fits", text));
    EXPECT_EQ(text, u"kept");
    EXPECT_TRUE(readRegistryString(machine, key, u"fits", text));
    EXPECT_EQ(text, std::u16string(259, u'x'));
    EXPECT_TRUE(readRegistryString(machine, key, u"unterminated", text));
    EXPECT_EQ(text, u"ab");
    EXPECT_TRUE(readRegistryString(machine, key, u"twotexts", text));
    EXPECT_EQ(text, u"one");

    std::uint8_t flag = 7;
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
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::u16string>{folder + u"/sub1", folder + u"/sub2"}));
    EXPECT_EQ(listFiles(folder), (std::vector<std::u16string>{folder + u"/file"}));
    EXPECT_TRUE(listFiles(folder + u"/sub1").empty());
    EXPECT_THROW(listFiles(folder + u"/missing"), std::system_error);
}

} // namespace
