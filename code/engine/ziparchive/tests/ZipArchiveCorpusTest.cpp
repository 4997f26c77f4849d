// Real zip files: each is scanned, every candidate entry is written back through the rewrite,
// and the result holds the same entries with the same contents and passes the output check.
#include <filesystem>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/skip/ShouldOptimizeFileExImpl.h"
#include "engine/ziparchive/ZipArchiveOptimizer.h"
#include "platform/os/Files.h"
#include "settings/object/IOptimizeSubSettings.h"

namespace fs = std::filesystem;

namespace {

// Turns on each type, takes files already optimised and sets the minimum size to 0, so that the
// settings hold back as few entries as possible and the rewrite has more to replace.
struct AllTypes : IOptimizeSubSettings {
    bool getOptimizePowerPoint() const override { return true; }
    bool getOptimizeWord() const override { return true; }
    bool getOptimizeExcel() const override { return true; }
    bool getOptimizeJPEG() const override { return true; }
    bool getOptimizePDF() const override { return true; }
    bool getOptimizePNG() const override { return true; }
    bool getOptimizeTIFF() const override { return true; }
    bool getOptimizeZip() const override { return true; }
    bool getReoptimizeOptimizedFiles() const override { return true; }
    unsigned int getOptimizeMinimumSize() const override { return 0; }
    bool getOriginalDatetime() const override { return true; }
};

struct QuietProgress : qvng::IProgress {
    void complete() override {}
    void addWork(int, bool) override {}
    // False means not cancelled; true would end the scan early and leave later entries out of the
    // candidates.
    bool advance(int, bool) override { return false; }
};

} // namespace

TEST(ZipArchiveCorpus, EveryArchiveSurvivesARewriteOfItsCandidates) {
    TRM_REQUIRE_CORPUS("zip");
    for (const fs::path& file : trmtest::corpusFiles("zip")) {
        SCOPED_TRACE(file.string());
        trmtest::TempDir dir;
        const fs::path output = dir / "out.zip";
        const AllTypes selection;
        QuietProgress progress;
        ShouldOptimizeFileExImpl skip;
        // The constructor does the whole scan. The optimizer keeps references to selection and
        // skip, so both are declared before it and outlive it.
        ZipArchiveOptimizer zip(os::fromNativePath(file.string()), os::fromNativePath(output.string()), selection,
                                progress, skip, nullptr, nullptr);
        for (int i = 0; i < zip.getCandidateCount(); ++i) {
            // A copy of the entry's own bytes stands in for an improved file.
            auto copy = std::make_shared<TempFile>();
            // The temporary file's path may already exist, and without overwrite_existing
            // copy_file reports an error for an existing target.
            fs::copy_file(os::nativePath(zip.getCandidateFile(i)->getPath()), os::nativePath(copy->getPath()),
                          fs::copy_options::overwrite_existing);
            zip.setOptimizedFile(i, copy);
        }
        zip.writeArchive();

        // Comparing the name lists also checks the order of the entries. Contents are compared
        // after decompression, because a replaced entry may be compressed differently. A failed
        // assertion gives a non-zero exit code, and its message names the entry whose contents
        // differ.
        const auto r = trmtest::run({trmtest::python(), "-c",
                                     "import zipfile, sys\n"
                                     "a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])\n"
                                     "assert a.namelist() == b.namelist()\n"
                                     "for n in a.namelist(): assert a.read(n) == b.read(n), n\n",
                                     file.string(), output.string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // The checker sits beside the corpus directory and is optional: without it, only the
        // comparison above counts.
        const fs::path checker = trmtest::corpusDir().parent_path() / "tools" / "check-output";
        if (fs::exists(checker)) {
            const auto check = trmtest::run({trmtest::python(), checker.string(), output.string()});
            EXPECT_EQ(check.exitCode, 0) << check.output;
        }
    }
}
