/*
 * Pins down how settings are kept in the registry, down to the exact bytes. Most tests plant raw
 * values through the fixture and read them through the typed readers, or write through the typed
 * writers and compare the stored type and bytes. The lower layer is tried with single values; the
 * settings store above it is then checked for which hive and key it chooses. The folder history is
 * tested first as a plain list, then on its way to and from the store. A table of named values
 * drives the last test, which writes or plants every row before it reads them all back.
 */
#include <functional>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "RegistryFixture.h"
#include "platform/os/Text.h"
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
    // The check is EXPECT, not ASSERT, because a fatal assertion returns without a value and so
    // compiles only in void functions. After a failed open the test goes on with an access that
    // has nothing open.
    RegistryAccess openUserKey(const std::u16string& path) {
        RegistryAccess access;
        EXPECT_TRUE(access.openForRead(registry::RootKey::CurrentUser, path, false));
        return access;
    }
};

// The declared registry type plays no part in reading: a number is found in a REG_BINARY value and
// a flag in a REG_SZ one. What counts is whether enough bytes are there.
TEST_F(ValueStoreTest, TypedReadersLookOnlyAtTheBytes) {
    const std::u16string key = kRoot + u"\\Test";
    struct Case {
        const char16_t* name;
        std::uint32_t type;
        std::string data;
    };
    // Each row is named after its shape. "binary 8" has four bytes more than a number needs, "odd"
    // ends in half a UTF-16 unit, and "hole" has an empty string between two full ones.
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
    // 256 is stored as the bytes 00 01 00 00. A flag is taken from the first byte alone, so this
    // nonzero number reads as false.
    EXPECT_TRUE(access.readBool(u"dword 256", flag));
    EXPECT_FALSE(flag);  // first byte 0
    EXPECT_TRUE(access.readBool(u"sz one", flag));
    EXPECT_TRUE(flag);   // the character's low byte
    // The flag holds true before both failing reads, so a reader that stored false on failure
    // would be caught below.
    flag = true;
    EXPECT_FALSE(access.readBool(u"empty", flag));
    EXPECT_FALSE(access.readBool(u"missing", flag));
    EXPECT_TRUE(flag);   // untouched

    std::int32_t number = -1;
    // Only the first four bytes count: 07 00 00 00 gives 7, and the four 9s behind them are
    // ignored.
    EXPECT_TRUE(access.readDword(u"binary 8", number));
    EXPECT_EQ(number, 7);
    // Two bytes are too few for a number. The read fails without storing the 5 it could have made
    // of them, so the 7 from before remains.
    EXPECT_FALSE(access.readDword(u"binary 2", number));
    EXPECT_EQ(number, 7);

    std::u16string text = u"untouched";
    // Text needs no terminator, and a terminator that is there does not become part of the result.
    // In "odd" the fifth byte is half a character and is dropped.
    const std::pair<const char16_t*, std::u16string> texts[] = {
        {u"no nul", u"ab"}, {u"with nul", u"ab"}, {u"empty", u""}, {u"odd", u"ab"}};
    // The same variable serves all rows. "empty" follows a row that left "ab" in it, so a
    // successful read has to replace the old text even when the new one has no characters.
    for (const auto& [name, expected] : texts) {
        EXPECT_TRUE(access.readString(name, text));
        EXPECT_EQ(text, expected);
    }

    Folders list{u"untouched"};
    // Empty strings are skipped and do not end the list, so "hole" still yields "b". A last entry
    // without a terminator counts too. Unlike a flag, a list of zero bytes is read successfully,
    // as an empty list.
    const std::pair<const char16_t*, Folders> lists[] = {{u"list", {u"a", u"b"}},
                                                         {u"two nuls", {}},
                                                         {u"empty", {}},
                                                         {u"hole", {u"a", u"b"}},
                                                         {u"unterminated", {u"a", u"bc"}}};
    for (const auto& [name, expected] : lists) {
        // The list is replaced, not extended: "two nuls" comes right after a row that left two
        // folders in it and must leave none.
        EXPECT_TRUE(access.readStringList(name, list));
        EXPECT_EQ(list, expected);
    }
}

TEST_F(ValueStoreTest, WritersStoreTheDocumentedBytes) {
    RegistryAccess access;
    EXPECT_FALSE(access.writeBool(u"x", true));  // no write handle
    ASSERT_TRUE(access.openForWrite(kDesktop));
    // A second open succeeds but does not change the key. The values written next are all looked
    // up under the first one.
    EXPECT_TRUE(access.openForWrite(u"ignored while open"));
    EXPECT_TRUE(access.writeBool(u"bool", true));
    EXPECT_TRUE(access.writeDword(u"dword", -2));
    EXPECT_TRUE(access.writeString(u"text", u"ab"));
    EXPECT_TRUE(access.writeStringList(u"list", {u"a", u"bc"}));
    EXPECT_TRUE(access.writeStringList(u"empty list", {}));
    // The values are looked up while the access is still open, so a write has to be visible
    // without closing first.
    EXPECT_EQ(stored(kDesktop, u"bool"), flagValue(true));
    // -2 is 0xFFFFFFFE in 32 bits, stored with the lowest byte first.
    EXPECT_EQ(stored(kDesktop, u"dword"), (RawValue{REG_DWORD, bin({0xFE, 0xFF, 0xFF, 0xFF})}));
    EXPECT_EQ(stored(kDesktop, u"text"), textValue(u"ab"));
    EXPECT_EQ(stored(kDesktop, u"list"), listValue({u"a", u"bc"}));
    // An empty list is stored as a value of its own; writing it does not remove or skip the value.
    EXPECT_EQ(stored(kDesktop, u"empty list"), listValue({}));
}

// Where a reader looks depends on its location argument. The two hives hold different contents for
// the same names, so each result tells which place answered.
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
    // 3 is none of the locations named in this test. It does not make the read fail: the user's
    // text is found.
    EXPECT_TRUE(store.readSettingsProfile(text, static_cast<ReadLocation>(3)));
    EXPECT_EQ(text, u"User");

    bool flag = true;
    // Only the machine has this value, so the user's hive alone gives nothing, and the flag is
    // still true when the next read turns it to false.
    EXPECT_FALSE(store.readEnableCropping(flag, UserOnly));
    EXPECT_TRUE(store.readEnableCropping(flag, UserThenMachine));
    EXPECT_FALSE(flag);
    std::int32_t number = 9;
    // The two planted bytes are too short for a number, so the value counts as absent and the 9
    // survives.
    EXPECT_FALSE(store.readJPEGQualityPDF(number, MachineOnly));
    EXPECT_EQ(number, 9);

    // Missing under the user's base key: the machine's context key answers, not its base key.
    flag = true;
    // The user's value has zero bytes and counts as missing. The machine holds 1 under its base
    // key and 0 under its context key, so the false below can only have come from the context key.
    EXPECT_TRUE(store.readKeepOriginalFilenames(flag, false));
    EXPECT_FALSE(flag);

    // A zero-byte text is the empty text for the user's typed reader, absent for the others.
    text = u"x";
    EXPECT_TRUE(store.readBatchDirectory(text));
    EXPECT_EQ(text, u"");
    // This replaces "User" while the store is open, and the next read already works on the new
    // value. UserOnly matters there, because the machine still has a text of its own under this
    // name.
    user(kDesktop, u"Settings profile", REG_SZ, "");
    text = u"x";
    EXPECT_FALSE(store.readSettingsProfile(text, UserOnly));
    EXPECT_EQ(text, u"x");
}

TEST_F(ValueStoreTest, ContextsAndOpening) {
    RegistryPersistSettings store;
    // Types 1 and 3 share one key. Numbers without a context of their own, here 7 and -1, fall
    // back to the desktop key.
    const std::pair<int, std::u16string> contexts[] = {
        {0, kDesktop}, {1, kOutlook}, {2, kNotes}, {3, kOutlook}, {4, kShell}, {7, kDesktop}, {-1, kDesktop}};
    for (const auto& [type, path] : contexts) {
        // Selecting a context only sets the path; no key has been opened at this point.
        store.selectContext(static_cast<SettingsType>(type));
        EXPECT_EQ(store.contextPath(), path) << type;
    }
    // Nothing has been written yet, so there is no key to read. Opening for reading fails and does
    // not create one, as the missing hive file shows two lines on.
    EXPECT_FALSE(store.openForRead(SettingsTypeNotes));
    // The writers of the store return nothing, so a write without an open key can be noticed only
    // by its missing effect, here that no hive file appears.
    store.writeModifier(u"nothing open: nothing written");
    EXPECT_FALSE(std::filesystem::exists(userHive()));
    ASSERT_TRUE(store.openForWrite(SettingsTypeNotes));
    store.writeModifier(u"m");
    store.writeMinEmailSize(5);
    store.closeWrite();
    // One open store writes to two keys: the modifier goes to the base key shared by the contexts,
    // the email size to the key of the selected context.
    EXPECT_EQ(stored(kRoot, u"Modifier"), textValue(u"m"));
    EXPECT_EQ(stored(kNotes, u"Min email size"), dwordValue(5));
    // The same call failed at the start of the test. It succeeds now because opening for writing
    // has created the key.
    EXPECT_TRUE(store.openForRead(SettingsTypeNotes));
}

// The list is a plain in-memory object, so this test needs no registry fixture. Positions count
// from 0, the newest folder.
TEST(FolderMRUList, KeepsFiveNewestFirst) {
    FolderMRUList list;
    for (const char16_t* f : {u"1", u"2", u"3", u"4", u"5", u"6"})
        EXPECT_EQ(list.add(f), 0);
    // Six folders went in and five are kept: adding "6" pushed out "1", the oldest.
    EXPECT_EQ(list.getFolders(), (Folders{u"6", u"5", u"4", u"3", u"2"}));
    EXPECT_EQ(list.add(u"4"), 2);  // present: stays where it is
    EXPECT_EQ(list.getFolders(), (Folders{u"6", u"5", u"4", u"3", u"2"}));
    list.clear();
    for (const char16_t* f : {u"C", u"B", u"A"})
        list.add(f);
    // "a" and "A" are different folders, so "a" is new and goes to the front: a, A, B, C. Removing
    // it again leaves A, B, C.
    EXPECT_EQ(list.add(u"a"), 0);  // case matters
    list.remove(u"a");
    list.remove(u"missing");
    // Position 2 of A, B, C is C. It moves to the front and the others keep their order, which
    // gives C, A, B.
    list.moveToFront(2);
    EXPECT_EQ(list.getFolders(), (Folders{u"C", u"A", u"B"}));
    // Moving the first entry to the front changes nothing, and a position past the end is ignored.
    list.moveToFront(0);
    list.moveToFront(7);
    EXPECT_EQ(list.getFolders(), (Folders{u"C", u"A", u"B"}));
}

TEST_F(ValueStoreTest, FolderHistoryIsStoredNewestFirst) {
    userKey(kDesktop);
    // Going backwards, 6, 5, 4 and 3 give 3, 4, 5, 6. Then 1 goes in front, 2 goes in front and
    // pushes out 6, and the first stored 1 is already present and stays put. The result is 2, 1,
    // 3, 4, 5.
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
    // The list is stored in its own order, newest first. Since reading adds from the last entry to
    // the first, a stored list comes back in the same order.
    store.writeFolderMRUList(list);
    EXPECT_EQ(stored(kRoot, u"Folder MRU list"), listValue({u"2", u"1", u"3", u"4", u"5"}));

    RegistryPersistSettings notes;
    // This store opens for writing first, so that the notes key exists when it is opened for
    // reading.
    ASSERT_TRUE(notes.openForWrite(SettingsTypeNotes));
    ASSERT_TRUE(notes.openForRead(SettingsTypeNotes));
    // The history sits under the base key, not under a context key. Deleting it there therefore
    // takes it away from the notes store as well.
    registry::Key base;
    ASSERT_EQ(registry::Key::create(kRoot, base), os::ERROR_SUCCESS_);
    ASSERT_EQ(base.deleteValue(u"Folder MRU list"), os::ERROR_SUCCESS_);
    // A missing value is not an empty history: the read reports false and does not clear the list
    // it was given.
    EXPECT_FALSE(notes.readFolderMRUList(list));
    EXPECT_EQ(list->getFolders().size(), 5u);  // left as it was
}

namespace {

// The value table of the registry value store: each value's name, kind, key, writer and the place
// its reader looks. Every writer must store exactly that name with exactly that type and bytes,
// and every reader must find a value of that kind where it belongs.
enum class Kind { Flag, Dword, Text, List };
enum class Where { User, Machine }; // "M" readers look only at the machine's context key

using Writer = std::function<void(IPersistSettings&)>;
// The value read, as text ("1", "16909060", the text, the folders joined by "|"); nothing when absent.
using Reader = std::function<std::optional<std::u16string>(IPersistSettings&)>;

std::u16string textOf(bool v) { return v ? u"1" : u"0"; }
// Decimal digits and the minus sign are ASCII, so each char can be widened to one UTF-16 unit
// without conversion.
std::u16string textOf(std::int32_t v) {
    const std::string digits = std::to_string(v);
    return std::u16string(digits.begin(), digits.end());
}
std::u16string textOf(const std::u16string& v) { return v; }

// The general template has no body. A writer whose parameter type has no sample below compiles but
// does not link, so a new type cannot slip in without a value.
template <class T>
T sample();
template <>
bool sample<bool>() { return true; }
// The four bytes all differ, so a swapped or shortened number cannot pass for the right one. In
// decimal it is 16909060.
template <>
std::int32_t sample<std::int32_t>() { return 0x01020304; }
template <>
std::u16string sample<std::u16string>() { return u"sample"; }

// This is the stored form of what sample() returns for the same kind. The two, and the map of read
// texts in the last test, have to be changed together.
RawValue sampleValue(Kind kind) {
    switch (kind) {
    case Kind::Flag: return flagValue(true);
    case Kind::Dword: return dwordValue(0x01020304);
    case Kind::Text: return textValue(u"sample");
    case Kind::List: return listValue({u"sample"});
    }
    // Reached only by a number outside the enumeration, since each named kind returns above.
    return {};
}

// T is the parameter type as the method declares it and may be a const reference. std::decay_t
// strips that, so that sample() finds its specialization.
template <class T>
Writer writer(void (IPersistSettings::*write)(T)) {
    return [write](IPersistSettings& s) { (s.*write)(sample<std::decay_t<T>>()); };
}

// A location argument takes its first value: UserOnly, or false (the user, then the machine).
template <class T, class... Location>
Reader reader(bool (IPersistSettings::*read)(T&, Location...)) {
    // Each extra parameter of the method gets a value-initialized argument; for a reader without
    // any, the pack expands to nothing. The return type is spelled out because the two return
    // statements differ in type.
    return [read](IPersistSettings& s) -> std::optional<std::u16string> {
        T value{};
        if (!(s.*read)(value, Location{}...)) return std::nullopt;
        return textOf(value);
    };
}

struct ValueRow {
    const char16_t* name;
    Kind kind;
    // True for the base key shared by the contexts, false for the key of the desktop context, the
    // one the table test opens.
    bool baseKey;
    // Consulted only for rows without a writer, to choose the hive the test plants the value in.
    Where where;
    Writer write; // empty: the system never writes the value
    Reader read;
};

// An empty std::function tests as false, which is how the test tells these rows apart. Calling one
// would throw std::bad_function_call.
const Writer kNoWriter;

std::vector<ValueRow> valueTable() {
    using S = IPersistSettings;
    // The folder history passes through a shared list object instead of a plain value, so writer()
    // and reader() do not fit and both directions are written by hand.
    const Writer folderWriter = [](S& s) {
        auto list = std::make_shared<FolderMRUList>();
        list->add(u"sample");
        s.writeFolderMRUList(list);
    };
    const Reader folderReader = [](S& s) -> std::optional<std::u16string> {
        auto list = std::make_shared<FolderMRUList>();
        if (!s.readFolderMRUList(list)) return std::nullopt;
        std::u16string joined;
        // The separator is put in only once there is text before it, so the single sample folder
        // reads back as "sample".
        for (const auto& folder : list->getFolders()) joined += (joined.empty() ? u"" : u"|") + folder;
        return joined;
    };
    const auto U = Where::User, M = Where::Machine;
    const auto F = Kind::Flag, D = Kind::Dword, T = Kind::Text;
    return {
        {u"Modifier after", F, true, U, writer(&S::writeModifierAfter), reader(&S::readModifierAfter)},
        {u"Modifier after (backup)", F, true, U, writer(&S::writeModifierAfterBackup), reader(&S::readModifierAfterBackup)},
        {u"Original datetime", F, true, U, writer(&S::writeOriginalDatetime), reader(&S::readOriginalDatetime)},
        {u"Modifier", T, true, U, writer(&S::writeModifier), reader(&S::readModifier)},
        {u"Modifier (backup)", T, true, U, writer(&S::writeModifierBackup), reader(&S::readModifierBackup)},
        {u"Optimization status", F, false, U, writer(&S::writeOptimizationStatus), reader(&S::readOptimizationStatus)},
        {u"Optimize PowerPoint", F, false, U, writer(&S::writeOptimizePowerPoint), reader(&S::readOptimizePowerPoint)},
        {u"Optimize Word", F, false, U, writer(&S::writeOptimizeWord), reader(&S::readOptimizeWord)},
        {u"Optimize Excel", F, false, U, writer(&S::writeOptimizeExcel), reader(&S::readOptimizeExcel)},
        {u"Optimize JPEG", F, false, U, writer(&S::writeOptimizeJPEG), reader(&S::readOptimizeJPEG)},
        {u"Optimize PNG", F, false, U, writer(&S::writeOptimizePNG), reader(&S::readOptimizePNG)},
        {u"Optimize PDF", F, false, U, writer(&S::writeOptimizePDF), reader(&S::readOptimizePDF)},
        {u"Optimize TIFF", F, false, U, writer(&S::writeOptimizeTIFF), reader(&S::readOptimizeTIFF)},
        {u"Optimize Zip", F, false, U, writer(&S::writeOptimizeZip), reader(&S::readOptimizeZip)},
        {u"Optimize minimum size", D, false, U, writer(&S::writeOptimizeMinimumSize), reader(&S::readOptimizeMinimumSize)},
        {u"Reoptimize optimized files", F, false, U, writer(&S::writeReoptimizeOptimizedFiles), reader(&S::readReoptimizeOptimizedFiles)},
        {u"Single folder", F, false, U, writer(&S::writeSingleFolder), reader(&S::readSingleFolder)},
        {u"Batch directory", T, false, U, writer(&S::writeBatchDirectory), reader(&S::readBatchDirectory)},
        {u"Output finalization mode", D, false, U, writer(&S::writeOutputFinalizationMode), reader(&S::readOutputFinalizationMode)},
        {u"Ask flatten EO", F, false, U, writer(&S::writeAskFlattenEO), reader(&S::readAskFlattenEO)},
        {u"Ask zip attachments", F, false, U, writer(&S::writeAskZipAttachments), reader(&S::readAskZipAttachments)},
        {u"Enable zip", F, false, U, writer(&S::writeEnableZip), reader(&S::readEnableZip)},
        {u"Use custom zip file ext", F, false, U, writer(&S::writeUseCustomZipFileExt), reader(&S::readUseCustomZipFileExt)},
        {u"Min email size", D, false, U, writer(&S::writeMinEmailSize), reader(&S::readMinEmailSize)},
        {u"Min zipped email size", D, false, U, writer(&S::writeMinZippedEmailSize), reader(&S::readMinZippedEmailSize)},
        {u"Min zipped email reduction", D, false, U, writer(&S::writeMinZippedEmailReduction), reader(&S::readMinZippedEmailReduction)},
        {u"Custom zip file ext", T, false, U, writer(&S::writeCustomZipFileExt), reader(&S::readCustomZipFileExt)},
        {u"Settings profile", T, false, U, writer(&S::writeSettingsProfile), reader(&S::readSettingsProfile)},
        {u"Keep original filenames", F, true, U, writer(&S::writeKeepOriginalFilenames), reader(&S::readKeepOriginalFilenames)},
        {u"Folder MRU list", Kind::List, true, U, folderWriter, folderReader},
        {u"Suppress replace warning", F, true, U, writer(&S::writeSuppressReplaceWarning), reader(&S::readSuppressReplaceWarning)},
        {u"Suppress profile prompt", F, false, U, writer(&S::writeSuppressProfilePrompt), reader(&S::readSuppressProfilePrompt)},
        {u"Enable cropping", F, false, U, kNoWriter, reader(&S::readEnableCropping)},
        {u"Enable JPEG (Office)", F, false, M, kNoWriter, reader(&S::readEnableJPEGOffice)},
        {u"Enable JPEG (PDF)", F, false, M, kNoWriter, reader(&S::readEnableJPEGPDF)},
        {u"Enable quantization (Office)", F, false, M, kNoWriter, reader(&S::readEnableQuantizationOffice)},
        {u"Enable resizing (JPEG)", F, false, U, kNoWriter, reader(&S::readEnableResizingJPEG)},
        {u"Enable resizing (Office)", F, false, U, kNoWriter, reader(&S::readEnableResizingOffice)},
        {u"Enable resizing (PDF)", F, false, U, kNoWriter, reader(&S::readEnableResizingPDF)},
        {u"Attachment optimization", D, false, U, kNoWriter, reader(&S::readAttachmentOptimization)},
        {u"Enable logging", F, false, U, kNoWriter, reader(&S::readEnableLogging)},
        {u"JPEG quality (JPEG)", D, false, U, kNoWriter, reader(&S::readJPEGQualityJPEG)},
        {u"JPEG quality (Office)", D, false, U, kNoWriter, reader(&S::readJPEGQualityOffice)},
        {u"JPEG quality (PDF)", D, false, U, kNoWriter, reader(&S::readJPEGQualityPDF)},
        {u"Screen width (JPEG)", D, false, U, kNoWriter, reader(&S::readScreenWidthJPEG)},
        {u"Screen width (Office)", D, false, U, kNoWriter, reader(&S::readScreenWidthOffice)},
        {u"Screen width (PDF)", D, false, U, kNoWriter, reader(&S::readScreenWidthPDF)},
        {u"Screen height (JPEG)", D, false, U, kNoWriter, reader(&S::readScreenHeightJPEG)},
        {u"Screen height (Office)", D, false, U, kNoWriter, reader(&S::readScreenHeightOffice)},
        {u"Screen height (PDF)", D, false, U, kNoWriter, reader(&S::readScreenHeightPDF)},
        {u"Delete PieceInfo mode", F, false, U, kNoWriter, reader(&S::readDeletePieceInfoMode)},
        {u"Subset Embedded Fonts", F, false, U, kNoWriter, reader(&S::readSubsetEmbeddedFonts)},
        {u"Flatten mode", F, false, U, kNoWriter, reader(&S::readFlattenMode)},
        {u"Preserve JPEG metadata (JPEGs)", F, false, U, kNoWriter, reader(&S::readPreserveJPEGMetadataJPEGs)},
        {u"Disable enhanced Outlook integration", F, false, M, kNoWriter, reader(&S::readDisableEnhancedOutlookIntegration)},
    };
}

// Trace messages are narrow text. A name that cannot be converted shows as "?" so that the test
// can go on.
std::string narrowName(const char16_t* name) { return os::utf16ToUtf8(name).value_or("?"); }

} // namespace

// The order of the steps matters. All writers run first through one store, so a writer that hits
// another row's name spoils that row's check. Rows without a writer are planted afterwards, and
// reading starts only when every value is in place.
TEST_F(ValueStoreTest, EveryValueHasTheNameKindAndKeyOfTheTable) {
    const auto table = valueTable();
    RegistryPersistSettings store;
    ASSERT_TRUE(store.openForWrite(SettingsTypeDesktop));
    for (const ValueRow& row : table)
        if (row.write) row.write(store);
    store.closeWrite();
    for (const ValueRow& row : table) {
        SCOPED_TRACE(narrowName(row.name));
        const std::u16string& key = row.baseKey ? kRoot : kDesktop;
        if (row.write) {
            EXPECT_EQ(stored(key, row.name), sampleValue(row.kind));
            // Looking under the right key alone would miss a writer that stores the value twice,
            // or a wrong entry in the baseKey column.
            EXPECT_FALSE(stored(row.baseKey ? kDesktop : kRoot, row.name)) << "written under the other key";
        } else if (row.where == Where::Machine) {
            // Planted in the machine's hive only, so a reader that looked at the user's values
            // would find nothing and fail the comparison.
            machine(kDesktop, row.name, sampleValue(row.kind).type, sampleValue(row.kind).data);
        } else {
            user(key, row.name, sampleValue(row.kind).type, sampleValue(row.kind).data);
        }
    }

    ASSERT_TRUE(store.openForRead(SettingsTypeDesktop));
    const std::map<Kind, std::u16string> samples{
        {Kind::Flag, u"1"}, {Kind::Dword, u"16909060"}, {Kind::Text, u"sample"}, {Kind::List, u"sample"}};
    for (const ValueRow& row : table) {
        SCOPED_TRACE(narrowName(row.name));
        // An absent value comes back as an empty optional, which equals no text, so it fails this
        // row and the remaining rows are still checked.
        EXPECT_EQ(row.read(store), samples.at(row.kind));
    }
}
