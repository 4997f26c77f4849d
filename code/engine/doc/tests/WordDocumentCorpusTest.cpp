// Every real Word 97-2003 document through the driver: each is optimised or refused with a
// reason, and every output passes the independent structure check (FIB, picture store, a PICF at
// every picture reference, the text through the piece table).
#include <gtest/gtest.h>

#include <iostream>

#include "DrawingBytes.h"
#include "OleTestFiles.h"
#include "engine/doc/WordDocument.h"
#include "engine/errors/Exception.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    std::string file;
    std::string problem; // empty: optimised and checked; "refused: ..." for a clean failure
    bool smaller = false;
    bool flattened = false;
};

Outcome optimizeOne(const fs::path& source, const fs::path& output, bool flatten) {
    Outcome o{source.filename().string() + (flatten ? " (flattened)" : ""), {}};
    drawingtest::TestSettings settings;
    settings.flatten = flatten;
    bool embedded = false, flattened = false;
    drawingtest::QuietProgress progress;
    try {
        WordDocument doc(oletest::wide(source), oletest::wide(output), false, true);
        if (doc.isEncrypted() || doc.isComplex() || !doc.isCreatedByWord()) {
            o.problem = "refused: encrypted, fast-saved or not saved by Word";
            return o;
        }
        doc.addProgressWork(progress);
        if (!doc.optimize(settings, progress)) {
            o.problem = "cancelled without a cancel";
            return o;
        }
        doc.save();
        doc.commitOutput();
        embedded = doc.hasEmbeddedObjects();
        flattened = doc.hasFlattenedObjects();
    } catch (const Exception& e) {
        o.problem = "refused: " + std::string(e.what());
        return o;
    }
    const auto script = trmtest::sourceDir() / "code/engine/doc/tests/doc_check.py";
    std::vector<std::string> argv{trmtest::python(), script.string(), output.string(), source.string()};
    if (embedded)
        argv.push_back("--flattened");
    const trmtest::CommandResult r = trmtest::run(argv);
    if (r.exitCode != 0)
        o.problem = "written: " + r.output;
    o.flattened = flattened;
    o.smaller = fs::file_size(output) < fs::file_size(source);
    return o;
}

TEST(WordDocumentCorpus, EveryDocumentIsOptimisedOrRefusedAndReadsBack) {
    TRM_REQUIRE_CORPUS("office");
    trmtest::TempDir dir;
    const std::vector<Outcome> outcomes = trmtest::forEachOfficeFileFlattenedOrNot<Outcome>(
        {".doc", ".dot"}, [&](const fs::path& file, bool flatten, std::size_t i) {
            return optimizeOne(file, dir.path() / (std::to_string(i) + ".doc"), flatten);
        });
    int optimised = 0, smaller = 0, flattened = 0;
    for (const Outcome& o : outcomes) {
        if (o.problem.empty())
            ++optimised;
        std::cout << o.file << ": " << (o.problem.empty() ? "optimised" : o.problem) << (o.smaller ? ", smaller" : "") << (o.flattened ? ", objects flattened" : "")
                  << "\n";
        smaller += o.smaller ? 1 : 0;
        flattened += o.flattened ? 1 : 0;
        EXPECT_TRUE(o.problem.empty() || o.problem.rfind("refused: ", 0) == 0) << o.file << ": " << o.problem;
    }
    // The Word-saved documents with pictures get smaller; the ones with objects shown as
    // content lose them when asked.
    EXPECT_GE(optimised, 20);
    EXPECT_GE(smaller, 12);
    EXPECT_GE(flattened, 1);
}

} // namespace
