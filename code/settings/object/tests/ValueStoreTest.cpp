#include <gtest/gtest.h>

#include "RegistryFixture.h"
#include "settings/store/FolderMRUList.h"
#include "settings/store/RegistryAccess.h"
#include "settings/store/RegistryPersistSettings.h"

using registry::REG_BINARY;
using registry::REG_DWORD;
using registry::REG_MULTI_SZ;
using registry::REG_SZ;
using Folders = std::vector<std::u16string>;

class ValueStoreTest : public RegistryFixture {
protected:
    RegistryAccess openUserKey(const std::u16string& path) {
        RegistryAccess access;
        EXPECT_TRUE(access.openForRead(registry::RootKey::CurrentUser, path, false));
        return access;
    }
};

TEST_F(ValueStoreTest, TypedReadersLookOnlyAtTheBytes) {
    const std::u16string key = kRoot + u"\\Test";
    struct Case {
        const char16_t* name;
        std::uint32_t type;
        std::string data;
    };
    const Case values[] = {
        {u"dword 256", REG_DWORD, dw(256)},         {u"sz one", REG_SZ, sz(u"1")},
        {u"binary 8", REG_BINARY, bin({7, 0, 0, 0, 9, 9, 9, 9})}, {u"binary 2", REG_BINARY, bin({5, 0})},
        {u"no nul", REG_SZ, sz(u"ab", false)},      {u"with nul", REG_SZ, sz(u"ab")},
        {u"empty", REG_SZ, ""},                     {u"odd", REG_SZ, sz(u"ab", false) + "x"},
        {u"list", REG_MULTI_SZ, sz(u"a") + sz(u"b") + sz(u"")},
        {u"two nuls", REG_MULTI_SZ, sz(u"") + sz(u"")},
        {u"hole", REG_MULTI_SZ, sz(u"a") + sz(u"") + sz(u"b")},
        {u"unterminated", REG_MULTI_SZ, sz(u"a") + sz(u"bc", false)},
    };
    for (const auto& v : values)
        user(key, v.name, v.type, v.data);
    RegistryAccess access = openUserKey(key);

    bool flag = true;
    EXPECT_TRUE(access.readBool(u"dword 256", flag));
    EXPECT_FALSE(flag);  // first byte 0
    EXPECT_TRUE(access.readBool(u"sz one", flag));
    EXPECT_TRUE(flag);   // the character's low byte
    flag = true;
    EXPECT_FALSE(access.readBool(u"empty", flag));
    EXPECT_FALSE(access.readBool(u"missing", flag));
    EXPECT_TRUE(flag);   // untouched

    std::int32_t number = -1;
    EXPECT_TRUE(access.readDword(u"binary 8", number));
    EXPECT_EQ(number, 7);
    EXPECT_FALSE(access.readDword(u"binary 2", number));
    EXPECT_EQ(number, 7);

    std::u16string text = u"untouched";
    const std::pair<const char16_t*, std::u16string> texts[] = {
        {u"no nul", u"ab"}, {u"with nul", u"ab"}, {u"empty", u""}, {u"odd", u"ab"}};
    for (const auto& [name, expected] : texts) {
        EXPECT_TRUE(access.readString(name, text));
        EXPECT_EQ(text, expected);
    }

    Folders list{u"untouched"};
    const std::pair<const char16_t*, Folders> lists[] = {{u"list", {u"a", u"b"}},
                                                         {u"two nuls", {}},
                                                         {u"empty", {}},
                                                         {u"hole", {u"a", u"b"}},
                                                         {u"unterminated", {u"a", u"bc"}}};
    for (const auto& [name, expected] : lists) {
        EXPECT_TRUE(access.readStringList(name, list));
        EXPECT_EQ(list, expected);
    }
}

TEST_F(ValueStoreTest, WritersStoreTheDocumentedBytes) {
    RegistryAccess access;
    EXPECT_FALSE(access.writeBool(u"x", true));  // no write handle
    ASSERT_TRUE(access.openForWrite(kDesktop));
    EXPECT_TRUE(access.openForWrite(u"ignored while open"));
    EXPECT_TRUE(access.writeBool(u"bool", true));
    EXPECT_TRUE(access.writeDword(u"dword", -2));
    EXPECT_TRUE(access.writeString(u"text", u"ab"));
    EXPECT_TRUE(access.writeStringList(u"list", {u"a", u"bc"}));
    EXPECT_TRUE(access.writeStringList(u"empty list", {}));
    EXPECT_EQ(stored(kDesktop, u"bool"), bin({1}));
    EXPECT_EQ(stored(kDesktop, u"dword"), bin({0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(stored(kDesktop, u"text"), sz(u"ab"));
    EXPECT_EQ(stored(kDesktop, u"list"), sz(u"a") + sz(u"bc") + sz(u""));
    EXPECT_EQ(stored(kDesktop, u"empty list"), bin({0, 0}));
}

TEST_F(ValueStoreTest, ReadLocations) {
    user(kDesktop, u"Settings profile", REG_SZ, sz(u"User"));
    machine(kDesktop, u"Settings profile", REG_SZ, sz(u"Machine"));
    machine(kDesktop, u"Enable cropping", REG_BINARY, bin({0}));
    machine(kDesktop, u"JPEG quality (PDF)", REG_BINARY, bin({3, 0}));  // too short for a number
    user(kRoot, u"Keep original filenames", REG_BINARY, bin({}));       // too short: not there
    machine(kRoot, u"Keep original filenames", REG_BINARY, bin({1}));   // the machine's base key
    machine(kDesktop, u"Keep original filenames", REG_BINARY, bin({0}));
    user(kDesktop, u"Batch directory", REG_SZ, "");

    RegistryPersistSettings store;
    ASSERT_TRUE(store.openForRead(SettingsTypeDesktop));
    std::u16string text;
    EXPECT_TRUE(store.readSettingsProfile(text, UserThenMachine));
    EXPECT_EQ(text, u"User");
    EXPECT_TRUE(store.readSettingsProfile(text, MachineOnly));
    EXPECT_EQ(text, u"Machine");
    EXPECT_TRUE(store.readSettingsProfile(text, static_cast<ReadLocation>(3)));
    EXPECT_EQ(text, u"User");

    bool flag = true;
    EXPECT_FALSE(store.readEnableCropping(flag, UserOnly));
    EXPECT_TRUE(store.readEnableCropping(flag, UserThenMachine));
    EXPECT_FALSE(flag);
    std::int32_t number = 9;
    EXPECT_FALSE(store.readJPEGQualityPDF(number, MachineOnly));
    EXPECT_EQ(number, 9);

    // Missing under the user's base key: the machine's context key answers, not its base key.
    flag = true;
    EXPECT_TRUE(store.readKeepOriginalFilenames(flag, false));
    EXPECT_FALSE(flag);

    // A zero-byte text is the empty text for the user's typed reader, absent for the others.
    text = u"x";
    EXPECT_TRUE(store.readBatchDirectory(text));
    EXPECT_EQ(text, u"");
    user(kDesktop, u"Settings profile", REG_SZ, "");
    text = u"x";
    EXPECT_FALSE(store.readSettingsProfile(text, UserOnly));
    EXPECT_EQ(text, u"x");
}

TEST_F(ValueStoreTest, ContextsAndOpening) {
    RegistryPersistSettings store;
    const std::pair<int, std::u16string> contexts[] = {
        {0, kDesktop}, {1, kOutlook}, {2, kNotes}, {3, kOutlook}, {4, kShell}, {7, kDesktop}, {-1, kDesktop}};
    for (const auto& [type, path] : contexts) {
        store.selectContext(static_cast<SettingsType>(type));
        EXPECT_EQ(store.contextPath(), path) << type;
    }
    EXPECT_FALSE(store.openForRead(SettingsTypeNotes));
    store.writeModifier(u"nothing open: nothing written");
    EXPECT_FALSE(std::filesystem::exists(userHive()));
    ASSERT_TRUE(store.openForWrite(SettingsTypeNotes));
    store.writeModifier(u"m");
    store.writeMinEmailSize(5);
    store.closeWrite();
    EXPECT_EQ(stored(kRoot, u"Modifier"), sz(u"m"));
    EXPECT_EQ(stored(kNotes, u"Min email size"), dw(5));
    EXPECT_TRUE(store.openForRead(SettingsTypeNotes));
}

TEST(FolderMRUList, KeepsFiveNewestFirst) {
    FolderMRUList list;
    for (const char16_t* f : {u"1", u"2", u"3", u"4", u"5", u"6"})
        EXPECT_EQ(list.add(f), 0);
    EXPECT_EQ(list.getFolders(), (Folders{u"6", u"5", u"4", u"3", u"2"}));
    EXPECT_EQ(list.add(u"4"), 2);  // present: stays where it is
    EXPECT_EQ(list.getFolders(), (Folders{u"6", u"5", u"4", u"3", u"2"}));
    list.clear();
    for (const char16_t* f : {u"C", u"B", u"A"})
        list.add(f);
    EXPECT_EQ(list.add(u"a"), 0);  // case matters
    list.remove(u"a");
    list.remove(u"missing");
    list.moveToFront(2);
    EXPECT_EQ(list.getFolders(), (Folders{u"C", u"A", u"B"}));
    list.moveToFront(0);
    list.moveToFront(7);
    EXPECT_EQ(list.getFolders(), (Folders{u"C", u"A", u"B"}));
}

TEST_F(ValueStoreTest, FolderHistoryIsStoredNewestFirst) {
    userKey(kDesktop);
    user(kRoot, u"Folder MRU list", REG_MULTI_SZ,
         sz(u"1") + sz(u"2") + sz(u"1") + sz(u"3") + sz(u"4") + sz(u"5") + sz(u"6") + sz(u""));
    RegistryPersistSettings store;
    ASSERT_TRUE(store.openForRead(SettingsTypeDesktop));
    auto list = std::make_shared<FolderMRUList>();
    list->add(u"old");
    ASSERT_TRUE(store.readFolderMRUList(list));
    // Added from the last stored to the first: a folder stored twice keeps the place of its later
    // occurrence, and of more than five the oldest added drop out.
    EXPECT_EQ(list->getFolders(), (Folders{u"2", u"1", u"3", u"4", u"5"}));

    ASSERT_TRUE(store.openForWrite(SettingsTypeDesktop));
    store.writeFolderMRUList(list);
    EXPECT_EQ(stored(kRoot, u"Folder MRU list"), sz(u"2") + sz(u"1") + sz(u"3") + sz(u"4") + sz(u"5") + sz(u""));

    RegistryPersistSettings notes;
    ASSERT_TRUE(notes.openForWrite(SettingsTypeNotes));
    ASSERT_TRUE(notes.openForRead(SettingsTypeNotes));
    registry::Key base;
    ASSERT_EQ(registry::Key::create(kRoot, base), os::ERROR_SUCCESS_);
    ASSERT_EQ(base.deleteValue(u"Folder MRU list"), os::ERROR_SUCCESS_);
    EXPECT_FALSE(notes.readFolderMRUList(list));
    EXPECT_EQ(list->getFolders().size(), 5u);  // left as it was
}
