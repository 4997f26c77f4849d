/*
 * Checks how a tag is put on an Office file and read back. Most tests build a small compound file
 * or package in a temporary folder, tag it with writeOfficeFileTag, then reopen it through
 * createFileTag and compare version, size and settings with what went in. The size is the delicate
 * part, because it is stored inside the file it measures. A stand-alone tag whose file grows on
 * each write covers the case where the two cannot agree.
 */
#include <gtest/gtest.h>

#include "TagTestSupport.h"
#include "engine/tags/FileTagOLE.h"
#include "engine/tags/FileTagOOXML.h"
#include "engine/tags/OfficeFileTag.h"
#include "engine/xml/XMLPlatform.h"

using namespace tagtest;

namespace {

class OfficeFileTagTest : public ::testing::Test {
protected:
    // Declared first, so it is set up before the other members and torn down after them.
    XMLPlatformUse xml;
    trmtest::TempDir dir;
    FakeSettings settings;

    struct ReadBack {
        IFileTag::VersionInfo version;
        IFileTag::SettingsInfo settings;
        IFileTag::LastOptimizedSize size;
        bool hasSettings = false;
    };
    // Opens a new tag object on the path, so the values come from the file and not from the object
    // that wrote them. Version and size must be there, while missing settings are a valid result
    // and are handed back in hasSettings.
    ReadBack readBack(const std::filesystem::path& path) {
        ReadBack r;
        auto tag = createFileTag(wide(path));
        EXPECT_TRUE(tag->getVersionInfo(r.version));
        EXPECT_TRUE(tag->getLastOptimizedSize(r.size));
        r.hasSettings = tag->getSettingsInfo(r.settings);
        return r;
    }
};

// Grows the file by one byte on every write, so the recorded size never matches.
struct GrowingTag : IFileTag {
    std::filesystem::path path;
    int writes = 0;
    void setLastOptimizedSize(const LastOptimizedSize&) override {}
    bool getLastOptimizedSize(LastOptimizedSize&) override { return false; }
    void write() override {
        ++writes;
        trmtest::writeFile(path, trmtest::readFile(path) + "x");
    }
    void setSettingsInfo(const SettingsInfo&) override {}
    bool getSettingsInfo(SettingsInfo&) override { return false; }
    void setVersionInfo(const VersionInfo&) override {}
    bool getVersionInfo(VersionInfo&) override { return false; }
};

} // namespace

TEST_F(OfficeFileTagTest, TheFormFollowsTheFileNotItsName) {
    auto doc = dir / "looks.docx";
    makeCompoundFile(doc);
    EXPECT_NE(dynamic_cast<FileTagOLE*>(createFileTag(wide(doc)).get()), nullptr);
    // Leaves the file readable but not writable: telling the form must not depend on write access.
    std::filesystem::permissions(doc, std::filesystem::perms::owner_read);
    EXPECT_NE(dynamic_cast<FileTagOLE*>(createFileTag(wide(doc)).get()), nullptr);

    auto package = dir / "looks.doc";
    makePackage(package, minimalPackage());
    EXPECT_NE(dynamic_cast<FileTagOOXML*>(createFileTag(wide(package)).get()), nullptr);
    // A path that does not exist gets the Open XML form, not a null pointer.
    EXPECT_NE(dynamic_cast<FileTagOOXML*>(createFileTag(u"/nonexistent/file").get()), nullptr);
    EXPECT_EQ(getFileSize(u"/nonexistent/file"), 0);
    EXPECT_EQ(getFileSize(wide(dir.path())), 0);
    EXPECT_EQ(getFileSize(wide(package)), static_cast<std::int64_t>(std::filesystem::file_size(package)));
}

TEST_F(OfficeFileTagTest, TheRecordedSizeIsTheSizeOfTheFinishedFile) {
    // These values differ from the FakeSettings defaults, so a default that slipped into the tag
    // would show up.
    settings.quality = 5;
    settings.width = 1024;
    settings.height = 768;
    settings.dpi = 128;
    settings.resizing = false;
    const IFileTag::SettingsInfo all{true, false, true, true, 5, 1024, 768, 128};
    // Types 5 and 6 store the last two flags as false, although the settings answer true to both.
    const IFileTag::SettingsInfo noCropNoFlatten{true, false, false, false, 5, 1024, 768, 128};
    struct Case {
        const char* name;
        int type;
        bool compound;
        IFileTag::SettingsInfo expected;
    } cases[] = {
        {"a.ppt", 1, true, all},     {"a.doc", 2, true, all},     {"a.xls", 3, true, all},
        {"a.pptx", 4, false, all},   {"a.docx", 5, false, noCropNoFlatten}, {"a.xlsx", 6, false, noCropNoFlatten},
    };
    for (const Case& c : cases) {
        auto path = dir / c.name;
        if (c.compound)
            makeCompoundFile(path);
        else
            makePackage(path, minimalPackage());
        EXPECT_TRUE(writeOfficeFileTag(wide(path), c.type, &settings, false)) << c.name;
        ReadBack r = readBack(path);
        EXPECT_EQ(r.version, (IFileTag::VersionInfo{9, 1, 4, false})) << c.name;
        // Recording the number can itself change the file's length, so this holds only once the
        // stored size and the real one have settled.
        EXPECT_EQ(r.size.size, static_cast<std::int64_t>(std::filesystem::file_size(path))) << c.name;
        EXPECT_TRUE(r.hasSettings) << c.name;
        EXPECT_EQ(r.settings, c.expected) << c.name;
    }
}

TEST_F(OfficeFileTagTest, WithoutSettingsOnlyVersionAndSizeAreWritten) {
    auto path = dir / "a.xls";
    makeCompoundFile(path);
    EXPECT_TRUE(writeOfficeFileTag(wide(path), 3, nullptr, true));
    ReadBack r = readBack(path);
    EXPECT_EQ(r.version, (IFileTag::VersionInfo{9, 1, 4, true}));
    EXPECT_EQ(r.size.size, static_cast<std::int64_t>(std::filesystem::file_size(path)));
    EXPECT_FALSE(r.hasSettings);
}

TEST_F(OfficeFileTagTest, ASizeThatNeverSettlesIsReported) {
    GrowingTag tag;
    tag.path = dir / "grows.doc";
    trmtest::writeFile(tag.path, "abc");
    // The file starts at 3 bytes and goes to 4, 5 and 6, one step ahead of the size last measured,
    // so the function gives up after the third write and returns false.
    EXPECT_FALSE(writeTagVersionAndSize(wide(tag.path), false, tag));
    EXPECT_EQ(tag.writes, 3);
}
