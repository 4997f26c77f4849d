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

struct OfficeFile {
    std::filesystem::path path;
    int type = 0;
    bool compound() const { return type <= 3; }
};

// The Office documents of the corpus, as detection tells them.
std::vector<OfficeFile> officeFiles() {
    std::vector<OfficeFile> files;
    for (const auto& path : trmtest::corpusFiles("office")) {
        const int type = DetectFileType(wide(path)).getFileType();
        if (type >= 1 && type <= 6)
            files.push_back({path, type});
    }
    return files;
}

// The independent reader's listing of each file, compound files and packages each read by theirs.
std::vector<PropertyListing> listings(const std::vector<OfficeFile>& files) {
    std::vector<PropertyListing> all(files.size());
    for (const bool compound : {true, false}) {
        std::vector<std::filesystem::path> paths;
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < files.size(); ++i)
            if (files[i].compound() == compound) {
                paths.push_back(files[i].path);
                at.push_back(i);
            }
        const auto read = propertiesByPython(paths, compound);
        for (std::size_t k = 0; k < read.size(); ++k)
            all[at[k]] = read[k];
    }
    return all;
}

// Lines of a property listing that are not ours.
std::vector<std::string> foreignLines(std::vector<std::string> lines) {
    std::erase_if(lines, [](const std::string& l) {
        return l.starts_with("QVTAG") || l.find("\tTrimora") != std::string::npos || l == "override" || l.starts_with("rel\t");
    });
    return lines;
}

struct Tagged {
    OfficeFile original;
    OfficeFile copy;
    IFileTag::LastOptimizedSize size;
    IFileTag::VersionInfo version;
    IFileTag::SettingsInfo expected;
};

// Tags the copy and reads the tag back through our reader.
void tag(Tagged& t) {
    FakeSettings settings;
    settings.quality = 6;
    // A package can swing between two sizes a byte apart; the tag is reported and stays valid.
    const bool sizeMatched = writeOfficeFileTag(wide(t.copy.path), t.copy.type, &settings, false);
    EXPECT_TRUE(sizeMatched || !t.copy.compound());

    auto fileTag = createFileTag(wide(t.copy.path));
    IFileTag::SettingsInfo stored;
    ASSERT_TRUE(fileTag->getVersionInfo(t.version));
    EXPECT_EQ(t.version, (IFileTag::VersionInfo{9, 1, 4, false}));
    ASSERT_TRUE(fileTag->getLastOptimizedSize(t.size));
    const auto finalSize = static_cast<std::int64_t>(std::filesystem::file_size(t.copy.path));
    if (sizeMatched)
        EXPECT_EQ(t.size.size, finalSize);
    else
        EXPECT_LE(std::abs(t.size.size - finalSize), 16);
    ASSERT_TRUE(fileTag->getSettingsInfo(stored));
    t.expected = IFileTag::SettingsInfo{true, true, true, true, 6, 1280, 800, 160};
    if (t.copy.type == 5 || t.copy.type == 6)
        t.expected.deleteCroppedAreas = t.expected.flattenEmbeddedObjects = false;
    EXPECT_EQ(stored, t.expected);
}

// The tag as the independent reader lists it, and nothing else changed in the listing.
void expectTagListed(const Tagged& t, const std::vector<std::string>& before, const std::vector<std::string>& after) {
    if (t.copy.compound()) {
        tagcodec::Contents contents{t.size, t.version, t.expected, {}};
        const std::string items = tagcodec::hexText(tagcodec::buildItems(contents), false);
        EXPECT_NE(std::find(after.begin(), after.end(), "QVTAG\t65\t" + items), after.end());
        const bool textForm = std::find(after.begin(), after.end(), "QVTAG2\t31\t" + items) != after.end() ||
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
        EXPECT_TRUE(has("TrimoraLastOptimized", std::to_string(t.size.size)));
        EXPECT_TRUE(has("TrimoraSettings", tagcodec::hexText(tagcodec::settingsBytes(t.expected), true)));
        EXPECT_NE(std::find(after.begin(), after.end(), "override"), after.end());
    }
    EXPECT_EQ(foreignLines(after), foreignLines(before));
}

class TagCorpus : public trmtest::CorpusShareTest {};

} // namespace

// Every Office document of the corpus gets a tag in a copy; the tag reads back through our reader
// and the independent ones, and nothing else in the file changes. The independent readers start
// once for the share.
TEST_P(TagCorpus, TagsWrittenIntoRealFilesReadBackEverywhere) {
    TRM_REQUIRE_CORPUS("office");
    XMLPlatformUse xml;
    trmtest::TempDir dir;
    std::vector<OfficeFile> copies;
    const auto originals = share(officeFiles());
    for (const OfficeFile& original : originals) {
        const auto copy = dir / std::to_string(copies.size());
        std::filesystem::copy_file(original.path, copy);
        std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        copies.push_back({copy, original.type});
    }

    const auto before = listings(copies);
    std::vector<Tagged> tagged;
    std::vector<std::vector<std::string>> taggedBefore;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(originals[i].path.filename().string());
        if (!before[i].readable) {
            // A damaged property set is a clear failure that leaves the file as it was.
            EXPECT_TRUE(copies[i].compound()) << "the package's properties do not read";
            const std::string bytes = trmtest::readFile(copies[i].path);
            FakeSettings settings;
            EXPECT_THROW((void)writeOfficeFileTag(wide(copies[i].path), copies[i].type, &settings, false), IOException);
            EXPECT_EQ(trmtest::readFile(copies[i].path), bytes);
            continue;
        }
        tagged.push_back({originals[i], copies[i], {}, {}, {}});
        taggedBefore.push_back(before[i].lines);
        tag(tagged.back());
    }

    std::vector<OfficeFile> taggedCopies;
    std::vector<std::vector<std::string>> comparisons;
    for (const Tagged& t : tagged) {
        taggedCopies.push_back(t.copy);
        comparisons.push_back({t.copy.compound() ? "ole" : "zip", t.original.path.string(), t.copy.path.string()});
    }
    const auto after = listings(taggedCopies);
    const auto compared = trmtest::runPythonScriptForEach(
        trmtest::sourceDir() / "code/engine/tags/tests/fixtures/compare_tagged.py", comparisons);
    for (std::size_t i = 0; i < tagged.size(); ++i) {
        SCOPED_TRACE(tagged[i].original.path.filename().string());
        EXPECT_TRUE(after[i].readable) << testing::PrintToString(after[i].lines);
        expectTagListed(tagged[i], taggedBefore[i], after[i].lines);
        EXPECT_EQ(compared[i].exitCode, 0) << compared[i].output;
    }
}

TRM_CORPUS_SHARES(TagCorpus);

// Over the whole corpus: every kind of Office document is there to be tagged, and only a few have
// a property set too damaged to read.
TEST(TagCorpusKinds, EveryKindIsTaggedAndFewAreDamaged) {
    TRM_REQUIRE_CORPUS("office");
    XMLPlatformUse xml;
    const auto files = officeFiles();
    const auto read = listings(files);
    int counts[7] = {};
    int damaged = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (read[i].readable)
            ++counts[files[i].type];
        else
            ++damaged;
    }
    for (int type = 1; type <= 6; ++type)
        EXPECT_GT(counts[type], 0) << "no corpus file of type " << type;
    EXPECT_LT(damaged, 3);
}
