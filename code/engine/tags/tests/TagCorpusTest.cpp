#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "TagTestSupport.h"
#include "engine/detect/DetectFileType.h"
#include "engine/errors/Exception.h"
#include "engine/tags/OfficeFileTag.h"
#include "engine/tags/TagCodec.h"
#include "engine/xml/XMLPlatform.h"

using namespace tagtest;

namespace {


// Lines of a property listing that are not ours.
std::vector<std::string> foreignLines(std::vector<std::string> lines) {
    std::erase_if(lines, [](const std::string& l) {
        return l.starts_with("QVTAG") || l.find("\tTrimora") != std::string::npos || l == "override" || l.starts_with("rel\t");
    });
    return lines;
}

} // namespace

// Every Office document of the corpus (as detection tells them) gets a tag in a copy; the tag reads back through our reader and
// the independent ones, and nothing else in the file changes.
TEST(TagCorpus, TagsWrittenIntoRealFilesReadBackEverywhere) {
    TRM_REQUIRE_CORPUS("office");
    XMLPlatformUse xml;
    FakeSettings settings;
    settings.quality = 6;
    const IFileTag::SettingsInfo expectedSettings{true, true, true, true, 6, 1280, 800, 160};
    int counts[7] = {};
    int damaged = 0;
    for (const auto& original : trmtest::corpusFiles("office")) {
        {
            int type = DetectFileType(wide(original)).getFileType();
            if (type < 1 || type > 6)
                continue;
            struct {
                int type;
                bool compound;
            } kind{type, type <= 3};
            SCOPED_TRACE(original.filename().string());
            trmtest::TempDir dir;
            auto copy = dir / "copy";
            std::filesystem::copy_file(original, copy);
            std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            bool readable = true;
            auto before = kind.compound ? userPropertiesByPython(copy, &readable) : customPropertiesByPython(copy);
            if (!readable) {
                // A damaged property set is a clear failure that leaves the file as it was.
                std::string bytes = trmtest::readFile(copy);
                EXPECT_THROW((void)writeOfficeFileTag(wide(copy), kind.type, &settings, false), IOException);
                EXPECT_EQ(trmtest::readFile(copy), bytes);
                ++damaged;
                continue;
            }

            // A package can swing between two sizes a byte apart; the tag is reported and stays valid.
            bool sizeMatched = writeOfficeFileTag(wide(copy), kind.type, &settings, false);
            EXPECT_TRUE(sizeMatched || !kind.compound);
            ++counts[kind.type];

            auto tag = createFileTag(wide(copy));
            IFileTag::VersionInfo version;
            IFileTag::SettingsInfo stored;
            IFileTag::LastOptimizedSize size;
            ASSERT_TRUE(tag->getVersionInfo(version));
            EXPECT_EQ(version, (IFileTag::VersionInfo{9, 1, 4, false}));
            ASSERT_TRUE(tag->getLastOptimizedSize(size));
            auto finalSize = static_cast<std::int64_t>(std::filesystem::file_size(copy));
            if (sizeMatched)
                EXPECT_EQ(size.size, finalSize);
            else
                EXPECT_LE(std::abs(size.size - finalSize), 16);
            ASSERT_TRUE(tag->getSettingsInfo(stored));
            IFileTag::SettingsInfo expected = expectedSettings;
            if (kind.type == 5 || kind.type == 6)
                expected.deleteCroppedAreas = expected.flattenEmbeddedObjects = false;
            EXPECT_EQ(stored, expected);

            auto after = kind.compound ? userPropertiesByPython(copy) : customPropertiesByPython(copy);
            if (kind.compound) {
                tagcodec::Contents contents{size, version, expected, {}};
                std::string items = tagcodec::hexText(tagcodec::buildItems(contents), false);
                EXPECT_NE(std::find(after.begin(), after.end(), "QVTAG\t65\t" + items), after.end());
                bool textForm = std::find(after.begin(), after.end(), "QVTAG2\t31\t" + items) != after.end() ||
                                std::find(after.begin(), after.end(), "QVTAG2\t30\t" + items) != after.end();
                EXPECT_TRUE(textForm);
            } else {
                const std::string fmtid = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";
                auto has = [&](const std::string& name, const std::string& text) {
                    return std::any_of(after.begin(), after.end(), [&](const std::string& l) {
                        return l.starts_with("property\t" + name + "\t" + fmtid + "\t") && l.ends_with("\tlpwstr\t" + text);
                    });
                };
                EXPECT_TRUE(has("TrimoraVersion", "D9.1.4"));
                EXPECT_TRUE(has("TrimoraLastOptimized", std::to_string(size.size)));
                EXPECT_TRUE(has("TrimoraSettings", tagcodec::hexText(tagcodec::settingsBytes(expected), true)));
                EXPECT_NE(std::find(after.begin(), after.end(), "override"), after.end());
            }
            EXPECT_EQ(foreignLines(after), foreignLines(before));

            auto check = trmtest::run({"/usr/bin/python3",
                                       (trmtest::sourceDir() / "code/engine/tags/tests/fixtures/compare_tagged.py").string(),
                                       kind.compound ? "ole" : "zip", original.string(), copy.string()});
            EXPECT_EQ(check.exitCode, 0) << check.output;
        }
    }
    for (int type = 1; type <= 6; ++type)
        EXPECT_GT(counts[type], 0) << "no corpus file of type " << type;
    EXPECT_LT(damaged, 3);
}
