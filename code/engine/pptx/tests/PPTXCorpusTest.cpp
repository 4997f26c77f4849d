#include <algorithm>

#include <gtest/gtest.h>

#include "PresentationBuilder.h"
#include "engine/docx/DOCX.h"
#include "engine/errors/Exception.h"
#include "engine/pptx/PPTX.h"
#include "engine/xlsx/XLSX.h"
#include "platform/os/Files.h"

namespace {

struct Optimised {
    std::filesystem::path file;
    std::filesystem::path output; // empty when the file failed
};

// One real presentation through the driver's whole call order; only a malformed one may fail,
// with the engine's own error.
Optimised optimise(const std::filesystem::path& file, const std::filesystem::path& output, bool malformed) {
    SCOPED_TRACE(file.filename().string());
    TestSettings settings;
    settings.flatten = true;
    QuietProgress progress;
    SettingsMap map{{1, &settings}, {2, &settings}, {3, &settings}};
    try {
        PPTX pptx(os::fromNativePath(file.string()), os::fromNativePath(output.string()), 1, map, progress, false);
        pptx.load();
        pptx.itemCount();
        EXPECT_TRUE(pptx.optimize(settings, progress));
        pptx.save();
    } catch (const Exception& e) {
        EXPECT_TRUE(malformed) << e.what();
        EXPECT_FALSE(std::string(e.what()).empty());
        return {file, {}};
    }
    return {file, output};
}

bool holdsSlides(const std::string& name) {
    return name.find("/slides/slide") != std::string::npos || name.find("/slideLayouts/slideLayout") != std::string::npos ||
           name.find("/slideMasters/slideMaster") != std::string::npos;
}

class PPTXCorpusTest : public trmtest::CorpusShareTest {};

// Each real presentation gives a package that an independent reader opens with every part that
// holds a slide, layout or master, and that the project's checker accepts. The readers start once
// for the whole share.
TEST_P(PPTXCorpusTest, EveryPresentationIsOptimisedOrFailsClearly) {
    TRM_REQUIRE_CORPUS("office");
    // Presentations hold documents and workbooks too: every kind of package has its driver.
    registerPresentationDriver();
    registerDocumentDriver();
    registerWorkbookDriver();
    const auto office = trmtest::corpusFiles("office", {".pptx", ".pptm", ".ppsx", ".potx"});
    ASSERT_FALSE(office.empty());
    trmtest::TempDir dir;
    std::vector<Optimised> runs;
    for (const bool malformed : {false, true})
        for (const auto& file : share(malformed ? trmtest::corpusFiles("malformed", {".pptx"}) : office))
            runs.push_back(optimise(file, dir / (std::to_string(runs.size()) + ".pptx"), malformed));

    std::vector<std::filesystem::path> originals, outputs;
    for (const Optimised& run : runs)
        if (!run.output.empty()) {
            originals.push_back(run.file);
            outputs.push_back(run.output);
        }
    const auto before = trmtest::zipEntryNames(originals, false);
    const auto after = trmtest::zipEntryNames(outputs);
    const auto verdicts = trmtest::checkOutputs(outputs);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        SCOPED_TRACE(originals[i].filename().string());
        for (const std::string& name : before[i])
            if (holdsSlides(name)) {
                EXPECT_EQ(std::count(after[i].begin(), after[i].end(), name), 1) << name;
            }
        if (!verdicts.empty()) {
            EXPECT_EQ(verdicts.at(outputs[i].string()), "ok");
        }
    }
}

TRM_CORPUS_SHARES(PPTXCorpusTest);

} // namespace
