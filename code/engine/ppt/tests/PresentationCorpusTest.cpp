// Every real presentation through the presentation driver, embedded objects kept and flattened:
// each is optimised or refused with a reason, and every output has one edit, a picture store whose
// entries name their pictures, and embedded storages that unpack, as independent readers see it.
#include <gtest/gtest.h>

#include <iostream>

#include "DrawingBytes.h"
#include "RoundTrip.h"
#include "engine/errors/Exception.h"
#include "engine/ppt/PowerPointPresentation.h"

using namespace ppttest;

namespace {

namespace fs = std::filesystem;

using Settings = drawingtest::TestSettings;
using drawingtest::QuietProgress;

// Runs real presentations through the whole driver, kept and flattened, and sorts each run by the
// text of its problem. optimizeOne follows the driver's calling order and turns exceptions into
// refusals; a finished output is then read back by objectsOf and by the script behind
// pictureCheck. The test lets an empty problem or a refusal pass, and asks for enough optimised
// runs that refusals alone can't satisfy it.
struct Outcome {
    std::string file;
    std::string problem; // empty: optimised and checked; "refused: ..." for a clean failure
};

// Exit code 0 gives an empty text even if the script printed something, since the caller takes an
// empty text as no problem.
std::string pictureCheck(const fs::path& file) {
    const auto script = trmtest::sourceDir() / "code/engine/ppt/tests/ppt_pictures.py";
    const trmtest::CommandResult r = trmtest::run({trmtest::python(), script.string(), file.string()});
    return r.exitCode == 0 ? std::string() : r.output;
}

Outcome optimizeOne(const fs::path& source, const fs::path& output, bool flatten) {
    Outcome o{source.filename().string() + (flatten ? " (flattened)" : ""), {}};
    Settings settings;
    settings.flatten = flatten;
    QuietProgress progress;
    try {
        // The scope of the try destroys the presentation before the output is read below, as the
        // file is complete only then.
        PowerPointPresentation presentation(wide(source), wide(output), false, false);
        if (!presentation.isReadable() || presentation.isEncrypted()) {
            o.problem = "refused: not readable";
            return o;
        }
        presentation.addProgressWork(progress);
        presentation.writeBackEmbeddedPresentations(settings, progress);
        if (!presentation.optimize(settings, progress)) {
            // Nothing here cancels, so this text lacks the "refused" prefix and makes the test
            // fail.
            o.problem = "cancelled without a cancel";
            return o;
        }
        presentation.save();
        presentation.commitOutput();
    } catch (const Exception& e) {
        o.problem = "refused: " + std::string(e.what());
        return o;
    }
    const std::string objects = objectsOf(output);
    if (objects.rfind("edits 1\n", 0) != 0)
        o.problem = "written: " + objects.substr(0, 200);
    else if (const std::string pictures = pictureCheck(output); !pictures.empty())
        o.problem = "pictures: " + pictures;
    return o;
}

TEST(PresentationCorpus, EveryPresentationIsOptimisedOrRefusedAndReadsBack) {
    TRM_REQUIRE_CORPUS("office");
    trmtest::TempDir dir;
    const std::vector<Outcome> outcomes = trmtest::forEachOfficeFileFlattenedOrNot<Outcome>(
        {".ppt", ".pps", ".pot"}, [&](const fs::path& file, bool flatten, std::size_t i) {
            // Outputs are named by index because two sources may share a stem and differ in
            // extension only.
            return optimizeOne(file, dir.path() / (std::to_string(i) + ".ppt"), flatten);
        });
    int optimised = 0;
    for (const Outcome& o : outcomes) {
        if (o.problem.empty())
            ++optimised;
        else
            std::cout << o.file << ": " << o.problem << "\n";
        EXPECT_TRUE(o.problem.empty() || o.problem.rfind("refused: ", 0) == 0) << o.file << ": " << o.problem;
    }
    EXPECT_GE(optimised, 40);
}

} // namespace
