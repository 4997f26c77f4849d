// Every PNG and TIFF picture of the shared corpus is optimised or refused cleanly, and every
// output passes the independent output check.
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "FileOptTestUtil.h"
#include "engine/images/tests/PictureTestSupport.h"
#include "engine/fileopt/png/PNGOptimizer.h"
#include "engine/fileopt/tiff/TIFFOptimizer.h"

using namespace fileopttest;
namespace fs = std::filesystem;

namespace {

// check-output needs ImageMagick for pictures; without it the output is at least decoded by PIL.
// A complaint the source gets too (a text chunk carried as it was) is not the output's fault.
void expectValidPicture(const fs::path& file, const fs::path& source) {
    const fs::path checker = trmtest::corpusDir().parent_path() / "tools" / "check-output";
    if (trmtest::haveProgram("identify") && fs::exists(checker)) {
        const auto r = trmtest::run({trmtest::python(), checker.string(), file.string()});
        if (r.exitCode != 0) {
            const auto s = trmtest::run({trmtest::python(), checker.string(), source.string()});
            auto complaint = [](const std::string& output, const fs::path& path) {
                std::string text = output;
                for (std::size_t at; (at = text.find(path.string())) != std::string::npos;)
                    text.replace(at, path.string().size(), "FILE");
                return text;
            };
            EXPECT_EQ(complaint(r.output, file), complaint(s.output, source)) << r.output;
        }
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
            expectValidPicture(output, input);
        }
    }
}

} // namespace

TEST(FileOptimizerCorpus, PNGPictures) {
    TRM_REQUIRE_CORPUS("images");
    qvng::PNGOptimizer optimizer;
    optimiseCorpus(optimizer, {".png"}, {0, 1});
}

// What the pngquant program 2.17 made of the corpus pictures with the same arguments: the bytes of
// its palette, transparency and image data (the metadata it drops or keeps is not compared), and
// how close it came to the source in dB. The in-process result must be no larger and as close.
TEST(FileOptimizerCorpus, PNGPicturesAreNoLargerThanTheProgramsAndAsClose) {
    TRM_REQUIRE_CORPUS("images");
    constexpr double kSame = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::size_t imageBytes;
        double psnr;
    } program[] = {
        {"GaiaTestImg.png", 20691, 42.21},
        {"copac-uknuc.png", 29704, kSame},
        {"dest-none.png", 3816, kSame},
        {"diagram.png", 15493, 62.82},
        {"lorem-ipsum-plus-image-updated-opencopyprintpw.screenshot01.png", 128563, 47.34},
        {"lorem-ipsum-plus-image-updated-standard-1.0.screenshot01.png", 127257, 46.93},
        {"lorem-ipsum-plus-image-updated.screenshot01.png", 128475, 47.11},
        {"lorem-ipsum.im.png", 39155, 106.48},
        {"nature1.png", 456815, 37.63},
        {"page-2.png", 129765, 48.11},
        {"painting.png", 654, kSame},
    };
    const fs::path psnr = trmtest::sourceDir() / "bench/pngquant/psnr.py";
    qvng::PNGOptimizer optimizer;
    for (const auto& p : program) {
        const fs::path source = trmtest::corpusDir("images") / p.name;
        if (!fs::exists(source))
            continue;
        SCOPED_TRACE(p.name);
        trmtest::TempDir dir;
        trmtest::writeFile(dir / "out.png", "");
        CountingProgress progress;
        ASSERT_EQ(optimizer.run(wide(source).c_str(), wide(dir / "out.png").c_str(), progress).code, 0);
        std::size_t imageBytes = 0;
        for (const auto& [type, data] : pictest::pngChunks(trmtest::readFile(dir / "out.png")))
            if (type == "PLTE" || type == "tRNS" || type == "IDAT")
                imageBytes += data.size() + 12;
        EXPECT_LE(imageBytes, p.imageBytes);
        const auto r = trmtest::run({trmtest::python(), psnr.string(), source.string(), (dir / "out.png").string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_GE(std::stod(r.output), p.psnr - 0.5) << r.output;
    }
}

TEST(FileOptimizerCorpus, TIFFPictures) {
    TRM_REQUIRE_CORPUS("images");
    qvng::TIFFOptimizer optimizer;
    optimiseCorpus(optimizer, {".tif", ".tiff"}, {0, 1, 1000, 1001});
}
