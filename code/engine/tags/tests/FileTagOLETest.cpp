/*
 * Runs FileTagOLE against real compound files in a temporary folder. The fixture makes a fresh
 * file for each test, and its two helpers write and read properties without going through the tag
 * class, so that stored bytes can be set up and checked independently. The tests cover the round
 * trip, unknown items, the text form, sharing with another open handle and files of the wrong
 * kind.
 */
#include <gtest/gtest.h>

#include "TagTestSupport.h"
#include "engine/docprops/UserDefinedPropertySet.h"
#include "engine/errors/Exception.h"
#include "engine/tags/FileTagOLE.h"
#include "engine/tags/OfficeFileTag.h"
#include "engine/tags/TagCodec.h"
#include "platform/olestorage/PropertySet.h"

using namespace tagtest;
using namespace olestorage;

namespace {

const IFileTag::SettingsInfo kSettings{true, true, true, true, 7, 1280, 800, 160};

class FileTagOLETest : public ::testing::Test {
protected:
    trmtest::TempDir dir;
    std::filesystem::path file = dir / "a.doc";
    void SetUp() override { makeCompoundFile(file); }

    // Writes properties straight into the user-defined set.
    void putProperties(const std::vector<std::pair<std::u16string, PropertyValue>>& values) {
        StoragePtr storage;
        ASSERT_EQ(openStorage(wide(file), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, storage), S_OK);
        {
            // The set must be destroyed before the storage is committed, the same order as in
            // FileTagOLE::write().
            UserDefinedPropertySet set(storage);
            for (const auto& [name, value] : values)
                set.write(name, value);
            set.commit();
        }
        ASSERT_EQ(storage->commit(), S_OK);
    }
    PropertyValue property(const std::u16string& name) {
        StoragePtr storage;
        EXPECT_EQ(openStorage(wide(file), STGM_READ | STGM_SHARE_DENY_WRITE, storage), S_OK);
        UserDefinedPropertySet set(storage);
        PropertyValue v;
        EXPECT_TRUE(set.read(name, v)) << narrow(name);
        return v;
    }
};

} // namespace

TEST_F(FileTagOLETest, AnUntaggedFileHasNoTagAndIsNotTouched) {
    std::string before = trmtest::readFile(file);
    FileTagOLE tag(wide(file));
    IFileTag::VersionInfo version;
    IFileTag::SettingsInfo settings;
    IFileTag::LastOptimizedSize size;
    EXPECT_FALSE(tag.getVersionInfo(version));
    EXPECT_FALSE(tag.getSettingsInfo(settings));
    EXPECT_FALSE(tag.getLastOptimizedSize(size));
    // The item list comes out empty, so write() returns before it opens the file for writing.
    tag.write(); // an empty tag writes nothing
    EXPECT_EQ(trmtest::readFile(file), before);
}

TEST_F(FileTagOLETest, WrittenTagReadsBackHereAndInPython) {
    {
        FileTagOLE tag(wide(file));
        tag.setVersionInfo({9, 1, 4, false});
        tag.setLastOptimizedSize({123456});
        tag.setSettingsInfo(kSettings);
        tag.write();
    }
    // A second object has to load from the file; the first would answer from the values it was
    // given.
    FileTagOLE again(wide(file));
    IFileTag::VersionInfo version;
    IFileTag::SettingsInfo settings;
    IFileTag::LastOptimizedSize size;
    ASSERT_TRUE(again.getVersionInfo(version));
    EXPECT_EQ(version, (IFileTag::VersionInfo{9, 1, 4, false}));
    ASSERT_TRUE(again.getSettingsInfo(settings));
    EXPECT_EQ(settings, kSettings);
    ASSERT_TRUE(again.getLastOptimizedSize(size));
    EXPECT_EQ(size.size, 123456);

    // One group per item, as type, length and data. 40e201 is 123456 with the low byte first, 9140
    // is version 9.1.4 without the server bit, and f7 is all four flags plus quality 7, followed
    // by 1280, 800 and 160.
    const std::string items = "000840e2010000000000" "01029140" "0207f700052003a000";
    EXPECT_EQ(userPropertiesByPython(file),
              (std::vector<std::string>{"QVTAG\t65\t" + items, "QVTAG2\t31\t" + items}));
    EXPECT_EQ(trmtest::readFile(file).substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

TEST_F(FileTagOLETest, UnknownItemsSurviveAWriteAfterTheKnownOnes) {
    // The lengths are given explicitly because a zero byte would otherwise end the string. Type 7
    // is unknown to the codec and stands before the version, whose bytes 41 00 mean 4.1.0.
    std::string list = std::string("\x07\x03xyz", 5) + std::string("\x01\x02\x41\x00", 4);
    putProperties({{u"QVTAG", PropertyValue::blob(list)}, {u"Other", PropertyValue::lpwstr(u"kept")}});

    FileTagOLE tag(wide(file));
    IFileTag::VersionInfo version;
    ASSERT_TRUE(tag.getVersionInfo(version));
    EXPECT_EQ(version, (IFileTag::VersionInfo{4, 1, 0, false}));
    tag.setLastOptimizedSize({1});
    tag.write();

    // The new size item leads with 10 bytes, the version follows with 4, and the unknown item
    // moves from first to last with its 5 bytes: 19 in all.
    EXPECT_EQ(property(u"QVTAG").bytes, std::string("\x00\x08\x01\0\0\0\0\0\0\0" "\x01\x02\x41\x00" "\x07\x03xyz", 19));
    EXPECT_EQ(property(u"Other").text, u"kept");
}

TEST_F(FileTagOLETest, TextFormIsReadWhenTheBlobIsMissing) {
    // The strict decoder is what matters here. "0102914" and "010291x0" both begin with good
    // pairs, yet nothing of them may be used. A number isn't one of the types tagBytes() accepts,
    // even though its digits look like the list.
    struct Case {
        const char* what;
        PropertyValue value;
        bool hasVersion;
    } cases[] = {
        {"8-bit text", PropertyValue::lpstr("01029140"), true},
        {"wide text", PropertyValue::lpwstr(u"01029140"), true},
        {"odd length", PropertyValue::lpstr("0102914"), false},
        {"not hexadecimal", PropertyValue::lpstr("010291x0"), false},
        {"another type", PropertyValue::i4(0x01029140), false},
    };
    for (const Case& c : cases) {
        // Starts each case from a new file, so no property of the case before is left in it.
        makeCompoundFile(file);
        putProperties({{u"QVTAG2", c.value}});
        FileTagOLE tag(wide(file));
        IFileTag::VersionInfo version;
        EXPECT_EQ(tag.getVersionInfo(version), c.hasVersion) << c.what;
    }
}

TEST_F(FileTagOLETest, ReadingWorksOnAFileHeldOpenElsewhereButWritingDoesNot) {
    {
        FileTagOLE tag(wide(file));
        tag.setVersionInfo({9, 1, 4, false});
        tag.write();
    }
    // The holder lets others read but not write. load() asks for reading only and denies nothing,
    // so it gets in; write() asks for exclusive access and is refused.
    StoragePtr holder;
    ASSERT_EQ(openStorage(wide(file), STGM_READ | STGM_SHARE_DENY_WRITE, holder), S_OK);

    auto tag = createFileTag(wide(file));
    ASSERT_NE(dynamic_cast<FileTagOLE*>(tag.get()), nullptr);
    IFileTag::VersionInfo version;
    EXPECT_TRUE(tag->getVersionInfo(version));

    // Changes memory only, so the failure can come only from write().
    tag->setLastOptimizedSize({5});
    try {
        tag->write();
        FAIL() << "write succeeded on a shared file";
    } catch (const IOException& e) {
        const auto* detail = e.getDetail();
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->getErrorCode(), STG_E_SHAREVIOLATION);
        EXPECT_NE(detail->getDescription().find(u"opening storage"), std::u16string::npos);
    }
}

TEST_F(FileTagOLETest, AFileThatIsNoCompoundFileFailsToLoad) {
    trmtest::writeFile(file, std::string(2048, 'x'));
    // Built directly, because createFileTag() would choose the Open XML form for these bytes. The
    // constructor just stores the path; the file is opened by the first get, which is where the
    // exception is expected.
    FileTagOLE tag(wide(file));
    IFileTag::VersionInfo version;
    EXPECT_THROW(tag.getVersionInfo(version), IOException);
}
