// Real presentations read and written back with no picture changed: every persistence object is
// byte for byte the newest version of the source's, as an independent reader sees them.
#include <gtest/gtest.h>

#include <future>

#include "RoundTrip.h"
#include "engine/errors/Exception.h"
#include "engine/ole/PP97DualStorage.h"
#include "engine/versioncheck/OldVersion.h"

using namespace ppttest;

namespace {

namespace fs = std::filesystem;

// Rewrites corpus presentations without changing them and sorts each into an Outcome: rewritten
// with equal objects, refused, or failed. dualPart swaps a 95/97 dual-format source for its
// extracted PowerPoint 97 part, roundTrip rewrites and compares, and runAll does so in parallel.
// Both tests accept an empty problem or one that begins with "refused", so other texts fail them.
struct Outcome {
    std::string file;
    std::string problem; // empty: rewritten, same objects; "refused: ..." for a clean failure
    bool rewritten = false;
};

// The PowerPoint 97 part of a 95/97 dual-format file, as the workflow extracts it; none for a
// file that is not old.
TempFilePtr dualPart(const fs::path& source) {
    {
        // The inner scope closes this storage before PP97DualStorage opens the same path.
        OLEStorage storage;
        storage.open(wide(source));
        try {
            // The check reports an old file by throwing from its constructor, so getting past this
            // line means there is nothing to extract.
            OldVersion check(storage);
            return nullptr;
        } catch (const OldVersionException&) {
        }
    }
    PP97DualStorage dual(wide(source));
    if (!dual.hasDualStorage())
        throw OldVersionException();
    return dual.extractToTempFile();
}

Outcome roundTrip(fs::path source, const fs::path& folder) {
    Outcome o{source.filename().string(), {}, false};
    const fs::path output = folder / (source.stem().string() + ".out.ppt");
    TempFilePtr extracted;
    try {
        // extracted is declared outside the try so that it still holds the file when source, now
        // its path, is read again by objectsOf.
        if ((extracted = dualPart(source)))
            source = os::nativePath(extracted->getPath());
        if (!rewrite(source, output)) {
            o.problem = "refused: not readable as a presentation";
            return o;
        }
    } catch (const Exception& e) {
        o.problem = "refused: " + std::string(e.what());
        return o;
    }
    o.rewritten = true;
    // The source may hold several edits and the output must hold one, so the first line is tested
    // on the output alone and cut from both before the objects are compared.
    const std::string before = objectsOf(source), after = objectsOf(output);
    if (after.rfind("edits 1\n", 0) != 0)
        o.problem = "written: " + after.substr(0, 200);
    else if (before.substr(before.find('\n')) != after.substr(after.find('\n')))
        o.problem = "objects differ";
    return o;
}

std::vector<Outcome> runAll(const std::vector<fs::path>& files, const fs::path& folder) {
    std::vector<std::future<Outcome>> jobs;
    for (const fs::path& f : files)
        jobs.push_back(std::async(std::launch::async, roundTrip, f, folder));
    // Collecting in the order of the files keeps the outcomes in that order whichever job ends
    // first; get() also rethrows here what roundTrip did not catch.
    std::vector<Outcome> out;
    for (auto& j : jobs)
        out.push_back(j.get());
    return out;
}

TEST(DocumentCorpus, PresentationsKeepEveryObject) {
    TRM_REQUIRE_CORPUS("office");
    trmtest::TempDir dir;
    int rewritten = 0;
    for (const Outcome& o : runAll(trmtest::corpusFiles("office", {".ppt", ".pps", ".pot"}), dir.path())) {
        SCOPED_TRACE(o.file);
        EXPECT_TRUE(o.problem.empty() || o.problem.rfind("refused", 0) == 0) << o.problem;
        if (!o.problem.empty())
            std::cout << o.file << ": " << o.problem << "\n";
        rewritten += o.rewritten;
    }
    // Refusals pass above, so without this a corpus refused in full would pass.
    EXPECT_GT(rewritten, 0);
}

TEST(DocumentCorpus, MalformedFilesFailCleanly) {
    TRM_REQUIRE_CORPUS("malformed");
    trmtest::TempDir dir;
    for (const Outcome& o : runAll(trmtest::corpusFiles("malformed", {".ppt"}), dir.path())) {
        SCOPED_TRACE(o.file);
        EXPECT_TRUE(o.problem.empty() || o.problem.rfind("refused", 0) == 0) << o.problem;
        std::cout << o.file << ": " << (o.problem.empty() ? "rewritten" : o.problem) << "\n";
    }
}

} // namespace
