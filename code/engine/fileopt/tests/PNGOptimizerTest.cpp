#include "engine/fileopt/png/PNGOptimizer.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "FileOptTestUtil.h"
#include "GradientPng.h"
#include "HostilePictures.h"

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
    EXPECT_EQ(progress.added, 100);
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

// The fixed text, then why and the file, as the error model words a detail.
TEST_F(PNGOptimizerTest, FailuresNameTheReasonAndTheFile) {
    trmtest::writeFile(dir / "text.png", "this is not a PNG file");
    const std::pair<fs::path, std::u16string> cases[] = {
        {dir / "text.png", u"not a readable PNG file: Not a PNG file (exit code 25)"},
        {dir / "missing.png", u"cannot be opened: No such file or directory (exit code 2)"},
    };
    for (const auto& [input, reason] : cases) {
        const auto result = optimize(input);
        EXPECT_EQ(result.code, 2) << input;
        EXPECT_EQ(result.message, u"pngquant returned unexpected exit code [[" + reason + u"," + wide(input) + u"]]");
    }
    EXPECT_EQ(progress.completes, 2);
}

// A picture past its metadata budget is left as it is for that reason, which is no failure of the
// quantiser.
TEST_F(PNGOptimizerTest, APictureOverTheMetadataBudgetIsLeftForThatReason) {
    std::string png = trmtest::readFile(dir / "photo.png"), texts;
    for (int i = 0; i < 1001; ++i)
        texts += hostilepictures::pngChunk("tEXt", std::string("Comment\0", 8) + std::to_string(i));
    trmtest::writeFile(dir / "texts.png", png.insert(33, texts)); // after the signature and the header
    const auto result = optimize(dir / "texts.png");
    EXPECT_EQ(result.code, qvng::FileOptimizerResult::kMetadataOverLimit);
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(sizeOf(dir / "out.png"), 0u);
    EXPECT_EQ(progress.completes, 1);
}

// pngquant runs in the program's own process: no pngquant program is needed.
TEST_F(PNGOptimizerTest, NeedsNoPngquantProgram) {
    const trmtest::ScopedEnv path("PATH", (dir / "empty").string());
    EXPECT_EQ(optimize(dir / "photo.png").code, 0);
    EXPECT_GT(sizeOf(dir / "out.png"), 0u);
}

// Progress moves on through the run, and a cancel stops it with nothing written.
TEST_F(PNGOptimizerTest, ReportsProgressAndStopsWhenCancelled) {
    EXPECT_EQ(optimize(dir / "photo.png").code, 0);
    EXPECT_EQ(progress.added, 100);
    EXPECT_GT(progress.advanced, 50);
    EXPECT_LE(progress.advanced, 100);

    trmtest::writeFile(dir / "out.png", "");
    progress.calls = 0;
    progress.cancelAfter = 1;
    const auto result = optimize(dir / "photo.png");
    EXPECT_EQ(result.code, qvng::FileOptimizerResult::kCancelled);
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(sizeOf(dir / "out.png"), 0u);
    EXPECT_EQ(progress.completes, 2);
}

// A whole PNG file gets the pixel cap of pictures inside documents, checked on the header before
// anything is allocated (tests/hostile makes a real one of 440 KB; the header is all that is read
// here).
TEST_F(PNGOptimizerTest, APictureBeyondThePixelCapIsRefused) {
    python("import struct, zlib\n"
           "def chunk(k, d): return struct.pack('>I', len(d)) + k + d + struct.pack('>I', zlib.crc32(k + d))\n"
           "open('" + (dir / "huge.png").string() + "', 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + "
           "chunk(b'IHDR', struct.pack('>IIBBBBB', 20000, 20000, 8, 0, 0, 0, 0)) + chunk(b'IEND', b''))\n");
    const auto result = optimize(dir / "huge.png");
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.message, u"PNG file too large [[the picture has 400000000 pixels, more than 134217728," +
                                  wide(dir / "huge.png") + u"]]");
    EXPECT_EQ(progress.completes, 1);
}

// Every library takes the native byte path: no file is refused for the characters of its name.
TEST_F(PNGOptimizerTest, NamesOutsideTheAnsiCodePageAreOptimised) {
    fs::copy_file(dir / "photo.png", dir / "\u041a\u0430\u0440\u0442\u0438\u043d\u0430.png");
    // The output's name is not UTF-8 (a Latin-1 byte).
    const std::u16string output = wide(dir.path()) + u"/\u5831\u544a\xDCE9.png";
    trmtest::writeFile(dir / "\u5831\u544a\xe9.png", "");
    qvng::PNGOptimizer optimizer;
    const auto result = optimizer.run((wide(dir.path()) + u"/\u041a\u0430\u0440\u0442\u0438\u043d\u0430.png").c_str(),
                                      output.c_str(), progress);
    EXPECT_EQ(result.code, 0) << std::string(result.message.begin(), result.message.end());
    EXPECT_GT(sizeOf(dir / "\u5831\u544a\xe9.png"), 0u);

    // Only a text that names no file (an unpaired surrogate) is refused, before pngquant runs.
    const std::u16string bad = wide(dir.path()) + u"/\xD800.png";
    const auto refused = optimizer.run(bad.c_str(), output.c_str(), progress);
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.message, u"I/O exception [[Failed to get short path for \"" + bad +
                                   u"\",HRESULT(80070002) - The system cannot find the file specified.\r\n]]");
    EXPECT_EQ(progress.completes, 1);
}

namespace {

// The user's cancel arrives from another thread at any moment; advance answers it at the next poll.
class CancellableProgress : public qvng::IProgress {
public:
    void complete() override {}
    void addWork(int, bool) override {}
    bool advance(int units, bool) override {
        done += units;
        return cancelled;
    }
    std::atomic<int> done{0};
    std::atomic<bool> cancelled{false};
};

std::chrono::nanoseconds processCpuTime() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

// A 132-megapixel picture (the largest a PNG may have is 134) stops within a second of work after the cancel,
// whether it comes while the file is read or while its colours are gathered, and nothing is
// written.
TEST_F(PNGOptimizerTest, ALargePictureStopsWithinASecondOfTheCancel) {
    writeGradientPng(dir / "large.png", 12000, 11000);
    for (const int point : {3, 20}) {
        SCOPED_TRACE(point);
        CancellableProgress cancellable;
        std::atomic<bool> finished{false};
        // The process's CPU time, not the wall clock: on a busy machine a second of the wall may
        // hold only a little of our work.
        std::chrono::nanoseconds cancelledAt{};
        std::thread user([&] {
            while (cancellable.done < point && !finished)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Between two polls rather than right on one.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            cancelledAt = processCpuTime();
            cancellable.cancelled = true;
        });
        qvng::PNGOptimizer optimizer;
        const auto result = optimizer.run(wide(dir / "large.png").c_str(), wide(dir / "out.png").c_str(), cancellable);
        const auto endedAt = processCpuTime();
        finished = true;
        user.join();
        EXPECT_EQ(result.code, qvng::FileOptimizerResult::kCancelled);
        EXPECT_LT(endedAt - cancelledAt, std::chrono::seconds(1));
        EXPECT_EQ(sizeOf(dir / "out.png"), 0u);
    }
}
