#include <gtest/gtest.h>

#include "PresentationBuilder.h"
#include "engine/docx/DOCX.h"
#include "engine/errors/Exception.h"
#include "engine/pptx/PPTX.h"
#include "engine/xlsx/XLSX.h"
#include "platform/os/Files.h"

namespace {

// Real presentations go through the driver's whole call order. Each gives a package that an
// independent reader opens with every part that holds a slide, layout or master, and that the
// project's checker accepts; only a malformed one may fail instead, with the engine's own error.
// Counts in optimised those that were optimised and saved.
void runCorpus(const std::vector<std::filesystem::path>& files, bool malformed, int& optimised) {
    const auto tool = trmtest::corpusDir().parent_path() / "tools" / "check-output";
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        trmtest::TempDir dir;
        const auto output = dir / "out.pptx";
        TestSettings settings;
        settings.flatten = true;
        QuietProgress progress;
        SettingsMap map{{1, &settings}, {2, &settings}, {3, &settings}};
        try {
            PPTX pptx(os::fromNativePath(file.string()), os::fromNativePath(output.string()), 1, map, progress, false);
            pptx.load();
            pptx.itemCount();
            ASSERT_TRUE(pptx.optimize(settings, progress));
            pptx.save();
        } catch (const Exception& e) {
            EXPECT_TRUE(malformed) << e.what();
            EXPECT_FALSE(std::string(e.what()).empty());
            continue;
        }
        ++optimised;
        const auto before = readPackage(file);
        const auto after = readPackage(output);
        ASSERT_FALSE(after.empty()) << "the output does not read";
        for (const auto& [name, bytes] : before) {
            if (name.find("/slides/slide") == std::string::npos && name.find("/slideLayouts/slideLayout") == std::string::npos &&
                name.find("/slideMasters/slideMaster") == std::string::npos)
                continue;
            EXPECT_EQ(after.count(name), 1u) << name;
        }
        if (std::filesystem::exists(tool)) {
            auto r = trmtest::run({"python3", tool.string(), output.string()});
            EXPECT_EQ(r.exitCode, 0) << r.output;
        }
    }
}

TEST(PPTXCorpusTest, EveryPresentationIsOptimisedOrFailsClearly) {
    TRM_REQUIRE_CORPUS("office");
    // Presentations hold documents and workbooks too: every kind of package has its driver.
    registerPresentationDriver();
    registerDocumentDriver();
    registerWorkbookDriver();
    const auto office = trmtest::corpusFiles("office", {".pptx", ".pptm", ".ppsx", ".potx"});
    ASSERT_FALSE(office.empty());
    int optimised = 0;
    runCorpus(office, false, optimised);
    EXPECT_EQ(optimised, static_cast<int>(office.size()));
    runCorpus(trmtest::corpusFiles("malformed", {".pptx"}), true, optimised);
}

} // namespace
