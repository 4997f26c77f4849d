/*
 * Runs FileTagOOXML against small packages in a temporary folder. Each test starts from a minimal
 * package without a tag; some put custom properties in first. The tests check that an empty tag
 * leaves the file alone, that a written tag reads back and sits beside foreign properties, that
 * bad values count as absent, and that a file of another kind throws.
 */
#include <gtest/gtest.h>

#include "TagTestSupport.h"
#include "engine/tags/FileTagOOXML.h"
#include "engine/xml/XMLPlatform.h"

using namespace tagtest;

namespace {

class FileTagOOXMLTest : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the other members and destroyed after them; the
    // tags made in the test bodies live entirely within its lifetime.
    XMLPlatformUse xml;
    trmtest::TempDir dir;
    std::filesystem::path file = dir / "a.pptx";
    void SetUp() override { makePackage(file, minimalPackage()); }

    void putProperty(const std::u16string& name, const std::u16string& type, const std::u16string& value) {
        setCustomProperties(file, {{name, type, value}});
    }
};

} // namespace

TEST_F(FileTagOOXMLTest, AnUntaggedPackageHasNoTagAndIsNotTouched) {
    std::string before = trmtest::readFile(file);
    FileTagOOXML tag(wide(file));
    IFileTag::VersionInfo version;
    IFileTag::LastOptimizedSize size;
    EXPECT_FALSE(tag.getVersionInfo(version));
    EXPECT_FALSE(tag.getLastOptimizedSize(size));
    // The tag is loaded but holds none of the three values, so write() returns without saving or
    // committing.
    tag.write();
    EXPECT_EQ(trmtest::readFile(file), before);
}

TEST_F(FileTagOOXMLTest, WrittenTagReadsBackHereAndInPython) {
    // A foreign property, there to show that writing the tag keeps it together with its id 2.
    putProperty(u"Author note", u"lpwstr", u"keep me");
    {
        // Leaving the block destroys the writing object and with it its zip, before a second
        // object reads the file afresh.
        FileTagOOXML tag(wide(file));
        tag.setVersionInfo({9, 1, 4, false});
        tag.setLastOptimizedSize({1234567});
        tag.setSettingsInfo({true, true, true, true, 7, 1280, 800, 160});
        tag.write();
        IFileTag::LastOptimizedSize size; // the object goes on reading what it wrote
        ASSERT_TRUE(tag.getLastOptimizedSize(size));
        EXPECT_EQ(size.size, 1234567);
    }
    FileTagOOXML again(wide(file));
    IFileTag::VersionInfo version;
    IFileTag::SettingsInfo settings;
    IFileTag::LastOptimizedSize size;
    ASSERT_TRUE(again.getVersionInfo(version));
    EXPECT_EQ(version, (IFileTag::VersionInfo{9, 1, 4, false}));
    ASSERT_TRUE(again.getSettingsInfo(settings));
    EXPECT_EQ(settings, (IFileTag::SettingsInfo{true, true, true, true, 7, 1280, 800, 160}));
    ASSERT_TRUE(again.getLastOptimizedSize(size));
    EXPECT_EQ(size.size, 1234567);

    const std::string fmtid = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";
    // The new ids 3 to 5 follow the alphabetical order of the names, not the order in which
    // write() puts them. In the settings text F7 is the four flags with quality 7, then 0005, 2003
    // and A000 are 1280, 800 and 160, low byte first.
    EXPECT_EQ(customPropertiesByPython(file), (std::vector<std::string>{
                                                  "property\tAuthor note\t" + fmtid + "\t2\tlpwstr\tkeep me",
                                                  "property\tTrimoraLastOptimized\t" + fmtid + "\t3\tlpwstr\t1234567",
                                                  "property\tTrimoraSettings\t" + fmtid + "\t4\tlpwstr\tF700052003A000",
                                                  "property\tTrimoraVersion\t" + fmtid + "\t5\tlpwstr\tD9.1.4",
                                                  "override",
                                                  "rel\trId2",
                                              }));
}

TEST_F(FileTagOOXMLTest, PropertiesThatDoNotDecodeAreAbsent) {
    // Each value fails in its own way: the version has the wrong type, the size has a letter among
    // its digits and isn't cut down to 12, and the settings make four bytes instead of seven.
    putProperty(u"TrimoraVersion", u"i4", u"9");
    putProperty(u"TrimoraLastOptimized", u"lpwstr", u"12a4");
    putProperty(u"TrimoraSettings", u"lpwstr", u"F7000520");
    FileTagOOXML tag(wide(file));
    IFileTag::VersionInfo version;
    IFileTag::SettingsInfo settings;
    IFileTag::LastOptimizedSize size;
    EXPECT_FALSE(tag.getVersionInfo(version));
    EXPECT_FALSE(tag.getSettingsInfo(settings));
    EXPECT_FALSE(tag.getLastOptimizedSize(size));

    putProperty(u"TrimoraVersion", u"lpwstr", u"S10.0.12");
    // A new object is needed, since the first has already loaded and doesn't look at the file
    // again. The text also shows that numbers may have several digits and that S sets the server
    // flag.
    FileTagOOXML server(wide(file));
    ASSERT_TRUE(server.getVersionInfo(version));
    EXPECT_EQ(version, (IFileTag::VersionInfo{10, 0, 12, true}));
}

TEST_F(FileTagOOXMLTest, AFileThatIsNoZipArchiveFailsToLoad) {
    trmtest::writeFile(file, "not a zip archive at all");
    // Constructing the tag opens nothing, so the exception belongs to the first get.
    FileTagOOXML tag(wide(file));
    IFileTag::VersionInfo version;
    EXPECT_THROW(tag.getVersionInfo(version), Exception);
}
