#include "engine/fileopt/png/PNGOptimizer.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "FileOptTestUtil.h"

using namespace fileopttest;
namespace fs = std::filesystem;

namespace {

class PNGOptimizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A smooth true-colour picture that quantises well, and a tiny two-colour palette picture
        // that pngquant cannot improve on.
        python("from PIL import Image\nimport random\nrandom.seed(1)\n"
               "im = Image.new('RGB', (160, 120))\n"
               "im.putdata([(x + random.randrange(8), y * 2 + random.randrange(8), x * y // 80 + random.randrange(8))\n"
               "            for y in range(120) for x in range(160)])\n"
               "im.save('" + (dir / "photo.png").string() + "')\n"
               "p = Image.new('P', (4, 4)); p.putpalette([0, 0, 0, 255, 255, 255]); p.putpixel((1, 1), 1)\n"
               "p.save('" + (dir / "tiny.png").string() + "', optimize=True)\n");
        trmtest::writeFile(dir / "out.png", "");
    }

    qvng::FileOptimizerResult optimize(const fs::path& input) {
        qvng::PNGOptimizer optimizer;
        return optimizer.run(wide(input).c_str(), wide(dir / "out.png").c_str(), progress);
    }

    trmtest::TempDir dir;
    CountingProgress progress;
};

} // namespace

TEST_F(PNGOptimizerTest, QuantisesAPictureIntoASmallerValidPng) {
    const auto result = optimize(dir / "photo.png");
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(progress.completes, 1);
    EXPECT_EQ(progress.added, 0);
    ASSERT_GT(sizeOf(dir / "out.png"), 0u);
    EXPECT_LT(sizeOf(dir / "out.png"), sizeOf(dir / "photo.png"));
    EXPECT_EQ(python("from PIL import Image\n"
                     "im = Image.open('" + (dir / "out.png").string() + "'); im.load(); print(im.size, im.mode)\n"),
              "(160, 120) P\n");
}

TEST_F(PNGOptimizerTest, APictureThatWouldGrowLeavesTheOutputAsItWas) {
    const auto result = optimize(dir / "tiny.png");
    EXPECT_EQ(result.code, 1);
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(progress.completes, 1);
    EXPECT_EQ(sizeOf(dir / "out.png"), 0u);
}

TEST_F(PNGOptimizerTest, AnInputNamedLikeAnOptionIsReadAsAFile) {
    fs::copy_file(dir / "photo.png", dir / "-o.png");
    EXPECT_EQ(optimize(dir / "-o.png").code, 0);
    EXPECT_GT(sizeOf(dir / "out.png"), 0u);
}

// The Part's text, then pngquant's own reason and the file, as the error model words a detail.
TEST_F(PNGOptimizerTest, PngquantFailuresNameTheReasonAndTheFile) {
    trmtest::writeFile(dir / "text.png", "this is not a PNG file");
    const std::pair<fs::path, std::u16string> cases[] = {
        {dir / "text.png", u"cannot decode image text.png (exit code 25)"},
        {dir / "missing.png", u"cannot open " + wide(dir / "missing.png") + u" for reading (exit code 2)"},
    };
    for (const auto& [input, reason] : cases) {
        const auto result = optimize(input);
        EXPECT_EQ(result.code, 2) << input;
        EXPECT_EQ(result.message, u"pngquant returned unexpected exit code [[" + reason + u"," + wide(input) + u"]]");
    }
    EXPECT_EQ(progress.completes, 2);
}

TEST_F(PNGOptimizerTest, PassesTheFixedArgumentVectorAndMapsOtherExitCodesToFailure) {
    // A stand-in pngquant that records its arguments and answers 99.
    const fs::path bin = dir / "bin";
    fs::create_directory(bin);
    trmtest::writeFile(bin / "pngquant", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (dir / "args").string() +
                                             "\"\nexit 99\n");
    fs::permissions(bin / "pngquant", fs::perms::owner_all);
    const ScopedEnv path("PATH", bin.string());

    const auto result = optimize(dir / "photo.png");
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.message, u"pngquant returned unexpected exit code [[exit code 99," + wide(dir / "photo.png") + u"]]");
    EXPECT_EQ(progress.completes, 1);
    EXPECT_EQ(trmtest::readFile(dir / "args"), "--force\n--speed\n1\n--skip-if-larger\n--output\n" +
                                                   (dir / "out.png").string() + "\n--\n" +
                                                   (dir / "photo.png").string() + "\n");
}

// A whole PNG file gets the pixel cap of pictures inside documents: pngquant would hold a
// 400-megapixel picture several times over (tests/hostile makes a real one of 440 KB; the header
// is all that is read here).
TEST_F(PNGOptimizerTest, APictureBeyondThePixelCapIsNotHandedToPngquant) {
    python("import struct, zlib\n"
           "def chunk(k, d): return struct.pack('>I', len(d)) + k + d + struct.pack('>I', zlib.crc32(k + d))\n"
           "open('" + (dir / "huge.png").string() + "', 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + "
           "chunk(b'IHDR', struct.pack('>IIBBBBB', 20000, 20000, 8, 0, 0, 0, 0)) + chunk(b'IEND', b''))\n");
    const fs::path bin = dir / "bin";
    fs::create_directory(bin);
    trmtest::writeFile(bin / "pngquant", "#!/bin/sh\ntouch \"" + (dir / "ran").string() + "\"\n");
    fs::permissions(bin / "pngquant", fs::perms::owner_all);
    const ScopedEnv path("PATH", bin.string());

    const auto result = optimize(dir / "huge.png");
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.message, u"PNG file too large [[the picture has 400000000 pixels, more than 134217728," +
                                  wide(dir / "huge.png") + u"]]");
    EXPECT_FALSE(fs::exists(dir / "ran"));
    EXPECT_EQ(progress.completes, 1);
}

// Every library takes the UTF-8 path: no file is refused for the characters of its name.
TEST_F(PNGOptimizerTest, NamesOutsideTheAnsiCodePageAreOptimised) {
    fs::copy_file(dir / "photo.png", dir / "\u041a\u0430\u0440\u0442\u0438\u043d\u0430.png");
    const std::u16string output = wide(dir.path()) + u"/\u5831\u544a.png";
    trmtest::writeFile(dir / "\u5831\u544a.png", "");
    qvng::PNGOptimizer optimizer;
    const auto result = optimizer.run((wide(dir.path()) + u"/\u041a\u0430\u0440\u0442\u0438\u043d\u0430.png").c_str(),
                                      output.c_str(), progress);
    EXPECT_EQ(result.code, 0) << std::string(result.message.begin(), result.message.end());
    EXPECT_GT(sizeOf(dir / "\u5831\u544a.png"), 0u);

    // Only a text that names no file (an unpaired surrogate) is refused, before pngquant runs.
    const std::u16string bad = wide(dir.path()) + u"/\xD800.png";
    const auto refused = optimizer.run(bad.c_str(), output.c_str(), progress);
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.message, u"Failed to convert path \"" + bad + u"\" to UTF-8");
    EXPECT_EQ(progress.completes, 1);
}
