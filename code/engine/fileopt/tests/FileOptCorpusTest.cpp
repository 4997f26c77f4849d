// Every PNG and TIFF picture of the shared corpus is optimised or refused cleanly, and every
// output passes the independent output check.
#include <filesystem>

#include <gtest/gtest.h>

#include "FileOptTestUtil.h"
#include "engine/fileopt/png/PNGOptimizer.h"
#include "engine/fileopt/tiff/TIFFOptimizer.h"

using namespace fileopttest;
namespace fs = std::filesystem;

namespace {

// check-output needs ImageMagick for pictures; without it the output is at least decoded by PIL.
void expectValidPicture(const fs::path& file) {
    const fs::path checker = trmtest::corpusDir().parent_path() / "tools" / "check-output";
    if (trmtest::haveProgram("identify") && fs::exists(checker)) {
        const auto r = trmtest::run({"/usr/bin/python3", checker.string(), file.string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
    } else {
        python("from PIL import Image, ImageSequence\n"
               "for p in ImageSequence.Iterator(Image.open('" + file.string() + "')): p.load()\n");
    }
}

void optimiseCorpus(qvng::IFileOptimizer& optimizer, const std::vector<std::string>& extensions,
                    const std::vector<std::int32_t>& allowed) {
    const auto files = trmtest::corpusFiles("images", extensions);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        trmtest::TempDir dir;
        const fs::path input = dir / ("in" + file.extension().string());
        const fs::path output = dir / ("out" + file.extension().string());
        fs::copy_file(file, input);
        trmtest::writeFile(output, "");
        CountingProgress progress;
        const auto result = optimizer.run(wide(input).c_str(), wide(output).c_str(), progress);
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), result.code), allowed.end()) << result.code;
        EXPECT_EQ(progress.completes, 1);
        EXPECT_EQ(trmtest::readFile(input), trmtest::readFile(file));
        if (result.code == 0) {
            EXPECT_LT(sizeOf(output), sizeOf(input));
            expectValidPicture(output);
        }
    }
}

} // namespace

TEST(FileOptimizerCorpus, PNGPictures) {
    TRM_REQUIRE_CORPUS("images");
    qvng::PNGOptimizer optimizer;
    optimiseCorpus(optimizer, {".png"}, {0, 1});
}

TEST(FileOptimizerCorpus, TIFFPictures) {
    TRM_REQUIRE_CORPUS("images");
    qvng::TIFFOptimizer optimizer;
    optimiseCorpus(optimizer, {".tif", ".tiff"}, {0, 1, 1000, 1001});
}
