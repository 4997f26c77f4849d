#include <gtest/gtest.h>

#include "PresentationBuilder.h"
#include "engine/errors/Exception.h"
#include "engine/pptx/PPTX.h"
#include "platform/os/Files.h"

namespace {

// Real presentations go through the driver's whole call order. Each either fails with the
// engine's own error, or gives a package that an independent reader opens with every part that
// holds a slide, layout or master, and that the project's checker accepts.
TEST(PPTXCorpusTest, EveryPresentationIsOptimisedOrFailsClearly) {
    TRM_REQUIRE_CORPUS("office");
    registerPresentationDriver();
    auto files = trmtest::corpusFiles("office", {".pptx", ".pptm", ".ppsx", ".potx"});
    for (const auto& f : trmtest::corpusFiles("malformed", {".pptx"})) files.push_back(f);
    ASSERT_FALSE(files.empty());
    const auto tool = trmtest::corpusDir().parent_path() / "tools" / "check-output";

    int optimised = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        trmtest::TempDir dir;
        const auto output = dir / "out.pptx";
        TestSettings settings;
        settings.flatten = true;
        QuietProgress progress;
        SettingsMap map{{1, &settings}};
        try {
            PPTX pptx(os::fromNativePath(file.string()), os::fromNativePath(output.string()), 1, map, progress, false);
            pptx.load();
            pptx.itemCount();
            ASSERT_TRUE(pptx.optimize(settings, progress));
            pptx.save();
        } catch (const Exception& e) {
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
    EXPECT_GT(optimised, static_cast<int>(files.size()) / 2);
}

} // namespace
