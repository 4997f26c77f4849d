// Every real workbook through the Excel driver, embedded objects kept and flattened: each is
// optimised or refused with a reason, and every output is a sound workbook to an independent
// reader.
#include <gtest/gtest.h>

#include <iostream>

#include "DrawingBytes.h"
#include "OleTestFiles.h"
#include "engine/errors/Exception.h"
#include "engine/xls/Excel.h"

using namespace oletest;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    std::string file;
    std::string problem; // empty: optimised and checked; "refused: ..." for a clean failure
    bool smaller = false;
};

// Turns each way a run can end into an Outcome, so one bad workbook doesn't stop the rest. Just
// the problems that begin with "refused: " are accepted by the test; a cancelled run or a failed
// structure check lacks that prefix and counts as a failure.
Outcome optimizeOne(const fs::path& source, const fs::path& output, bool flatten) {
    Outcome o{source.filename().string() + (flatten ? " (flattened)" : ""), {}};
    drawingtest::TestSettings settings;
    settings.flatten = flatten;
    drawingtest::QuietProgress progress;
    try {
        Excel excel(wide(source), wide(output), false, true);
        // Asked before any work is done: an encrypted workbook is a refusal, not an error.
        if (excel.isEncrypted()) {
            o.problem = "refused: encrypted";
            return o;
        }
        excel.addProgressWork(progress);
        if (!excel.optimize(settings, progress)) {
            o.problem = "cancelled without a cancel";
            return o;
        }
        excel.save();
        excel.commitOutput();
    } catch (const Exception& e) {
        o.problem = "refused: " + std::string(e.what());
        return o;
    }
    // The Excel object went out of scope with the try block, so the script and the size comparison
    // see the output after the driver has let go of it.
    const auto script = trmtest::sourceDir() / "code/engine/xls/tests/xls_check.py";
    const trmtest::CommandResult r = trmtest::run({trmtest::python(), script.string(), output.string(), source.string()});
    if (r.exitCode != 0)
        o.problem = "written: " + r.output;
    o.smaller = fs::file_size(output) < fs::file_size(source);
    return o;
}

TEST(WorkBookCorpus, EveryWorkbookIsOptimisedOrRefusedAndReadsBack) {
    TRM_REQUIRE_CORPUS("office");
    trmtest::TempDir dir;
    const std::vector<Outcome> outcomes = trmtest::forEachOfficeFileFlattenedOrNot<Outcome>(
        {".xls", ".xlt"}, [&](const fs::path& file, bool flatten, std::size_t i) {
            // Outputs are named by the run's index, because one source name comes up in both the
            // plain and the flattened run.
            return optimizeOne(file, dir.path() / (std::to_string(i) + ".xls"), flatten);
        });
    int optimised = 0, smaller = 0;
    for (const Outcome& o : outcomes) {
        if (o.problem.empty())
            ++optimised;
        else
            std::cout << o.file << ": " << o.problem << "\n";
        smaller += o.smaller ? 1 : 0;
        // rfind with position 0 matches at the start of the text only, so "refused: " further in
        // doesn't excuse a problem.
        EXPECT_TRUE(o.problem.empty() || o.problem.rfind("refused: ", 0) == 0) << o.file << ": " << o.problem;
    }
    // These floors keep the test from passing when the driver refuses every workbook or saves
    // nothing.
    EXPECT_GE(optimised, 12);
    EXPECT_GE(smaller, 2);
}

} // namespace
