/*
 * Runs pngquant in process on fixture and generated pictures and checks the PNG files it writes,
 * or that it writes none. The fixture's run() builds a command line, parses it into the shared
 * options, adds the progress callback and calls the main function; tests then read out.png and the
 * failure fields left in those options. Many tests first put the word "kept" into out.png, so that
 * any write shows. The cases cover colours and transparency, carried chunks, the metadata limits,
 * skipping, failures, cancelling and memory use.
 */
#include "engine/fileopt/png/Pngquant.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileOptTestUtil.h"
#include "GradientPng.h"
#include "engine/images/tests/PictureTestSupport.h"
#include "platform/os/FaultInjection.h"

using namespace qvng;
using namespace fileopttest;
namespace fs = std::filesystem;

namespace {

// Each test gets its own instance, and so its own folder and options. After run(), options still
// holds that run's failure and metadataOverLimit, until the next run() resets them.
class PngquantTest : public ::testing::Test {
protected:
    // Runs pngquant's command line in process; the output goes to out.png.
    int run(std::vector<std::string> args, const fs::path& input, std::function<bool(float)> progress = {}) {
        args.insert(args.begin(), "pngquant.exe");
        // The paths go last, with "--" before the input so that its name cannot be taken for an
        // option; callers pass options only.
        args.insert(args.end(), {"-o", (dir / "out.png").string(), "--", input.string()});
        // These pointers refer to the strings inside args, so they are collected only after both
        // inserts, which may move the strings.
        std::vector<const char*> argv;
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        // Starts afresh so that a failure text or flag from an earlier run in the same test is not
        // read as this one's.
        options = PngquantOptions();
        const int parsed = pngquant_parse_options(static_cast<int>(argv.size()), argv.data(), &options);
        // An ASSERT cannot be used in a function that returns a value, so a refused command line
        // is recorded here and the run goes on.
        EXPECT_EQ(parsed, kPngquantSuccess) << options.failure;
        // Set after the reset above, which would otherwise drop the callback.
        options.progress = std::move(progress);
        return pngquant_main(&options);
    }
    std::string output() { return trmtest::readFile(dir / "out.png"); }

    trmtest::TempDir dir;
    PngquantOptions options;
};

// Lists the chunk types in file order, separated by spaces, with neighbouring IDAT chunks counted
// as one: IHDR, PLTE, IDAT, IDAT, IEND gives "IHDR PLTE IDAT IEND". The expected lists thus do not
// depend on how the image data is split.
std::string chunkNames(const std::string& png) {
    std::string names;
    for (const auto& [type, data] : pictest::pngChunks(png))
        if (type != "IDAT" || !names.ends_with(" IDAT"))
            names += (names.empty() ? "" : " ") + type;
    return names;
}

} // namespace

// Every colour type, bit depth, transparency form and interlacing comes out as a palette picture
// with exactly the source's colours and alpha (these pictures have fewer than 256 colours, so
// quantising them loses nothing), read back by an independent decoder.
TEST_F(PngquantTest, EveryKindOfPictureKeepsItsColoursAndTransparency) {
    const char* const names[] = {"grey1.png",
                                 "grey2.png",
                                 "grey4.png",
                                 "grey8.png",
                                 "grey16.png",
                                 "grey4-trns.png",
                                 "grey8-trns.png",
                                 "greyalpha.png",
                                 "greyalpha-opaque.png",
                                 "rgb.png",
                                 "rgb-interlaced.png",
                                 "rgb-trns.png",
                                 "rgb16.png",
                                 "rgba.png",
                                 "rgba-opaque.png",
                                 "palette2.png",
                                 "palette4.png",
                                 "palette8.png",
                                 "palette-opaque.png",
                                 "colours2.png",
                                 "colours12.png"};
    // One script is gathered for all pictures and run once after the loop, instead of starting
    // Python for each.
    std::string decode = "from PIL import Image\nimport sys\n";
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run({"--force", "--speed", "1"}, pictest::fixture(name)), kPngquantSuccess)
            << options.failure;
        const std::string png = output();
        // The next run overwrites out.png, so each result is kept under its own name for the
        // script.
        fs::copy_file(dir / "out.png", dir / (std::string(name) + ".out"));
        decode += "open('" + (dir / name).string() + ".rgba', 'wb').write(Image.open('" +
                  (dir / name).string() + ".out').convert('RGBA').tobytes())\n";

        const auto chunks = pictest::pngChunks(png);
        ASSERT_GE(chunks.size(), 3u);
        const std::string& ihdr = chunks[0].second;
        // In IHDR, width and height take bytes 0 to 7, byte 8 is the bit depth and byte 9 the
        // colour type, where 3 means palette.
        EXPECT_EQ(ihdr[9], 3) << "palette colour type";
        const std::string expected = pictest::fixtureBytes(std::string(name) + ".rgba");
        std::size_t colours = 0;
        bool translucent = false;
        for (const auto& [type, data] : chunks) {
            if (type == "PLTE")
                colours = data.size() / 3;
        }
        // The expected file holds four bytes per pixel, so the alpha values are at 3, 7, 11 and so
        // on.
        for (std::size_t i = 3; i < expected.size(); i += 4)
            translucent |= static_cast<unsigned char>(expected[i]) != 255;
        // The smallest depth that can index the palette is expected: 12 colours need 4 bits, 17
        // would need 8.
        const int depth = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
        EXPECT_EQ(ihdr[8], depth) << colours << " colours";
        // tRNS must be there exactly when some pixel is not opaque; an alpha channel that is 255
        // throughout must not produce one.
        EXPECT_EQ(chunkNames(png).find("tRNS") != std::string::npos, translucent);
    }
    python(decode);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string decoded = trmtest::readFile(dir / (std::string(name) + ".rgba"));
        EXPECT_EQ(pictest::maxColourDifference(std::vector<std::uint8_t>(decoded.begin(), decoded.end()),
                                               pictest::fixtureBytes(std::string(name) + ".rgba")),
                  0);
    }
}

// Chunks that say how colours show always stay; metadata stays unless stripped; what described the
// old pixel encoding, the old modification time and unknown unsafe chunks go. Carried chunks keep
// their bytes and their side of the image data.
TEST_F(PngquantTest, CarriesTheChunksThatStillHold) {
    const auto source = pictest::pngChunks(pictest::fixtureBytes("rgb.png"));
    std::string png = "\x89PNG\r\n\x1a\n" + pictest::pngChunk("IHDR", source[0].second);
    // The case of the fourth letter tells a program that does not know a chunk whether it may copy
    // it: trMa may be carried, prVT may not. Each chunk's data is its own name plus " data", which
    // the comparison below relies on.
    for (const char* type : {"gAMA", "cHRM", "iCCP", "sBIT", "pHYs", "bKGD", "tIME", "tEXt", "trMa", "prVT"})
        png += pictest::pngChunk(type, std::string(type) + " data");
    for (const auto& [type, data] : source)
        if (type == "IDAT")
            png += pictest::pngChunk(type, data);
    png += pictest::pngChunk("zTXt", "after the pixels") + pictest::pngChunk("IEND", "");
    trmtest::writeFile(dir / "meta.png", png);

    ASSERT_EQ(run({"--force"}, dir / "meta.png"), kPngquantSuccess) << options.failure;
    EXPECT_EQ(chunkNames(output()), "IHDR gAMA cHRM iCCP pHYs tEXt trMa PLTE IDAT zTXt IEND");
    for (const auto& [type, data] : pictest::pngChunks(output()))
        if (type != "IHDR" && type != "PLTE" && type != "IDAT" && type != "IEND" && type != "zTXt") {
            EXPECT_EQ(data, type + " data");
        }

    // The same source again: now pHYs, tEXt, trMa and zTXt go as well, while gAMA, cHRM and iCCP
    // stay.
    ASSERT_EQ(run({"--force", "--strip"}, dir / "meta.png"), kPngquantSuccess) << options.failure;
    EXPECT_EQ(chunkNames(output()), "IHDR gAMA cHRM iCCP PLTE IDAT IEND");
}

// Metadata counts into the picture's budget: past it the picture is refused and left as it is,
// rather than copied without some of its metadata.
TEST_F(PngquantTest, MetadataPastTheBudgetRefusesThePicture) {
    const auto source = pictest::pngChunks(pictest::fixtureBytes("rgb.png"));
    // Puts the extra chunks between IHDR and the image data, so they are met before any pixels.
    auto withChunks = [&](const std::string& extra) {
        std::string png = "\x89PNG\r\n\x1a\n" + pictest::pngChunk("IHDR", source[0].second) + extra;
        for (const auto& [type, data] : source)
            if (type == "IDAT")
                png += pictest::pngChunk(type, data);
        return png + pictest::pngChunk("IEND", "");
    };
    std::string manyTexts;
    for (int i = 0; i < 1001; ++i)
        manyTexts += pictest::pngChunk("tEXt", "Comment\0" + std::to_string(i));
    // 5,242,880 bytes: one such text is below 8 MB, two together are above it, so the limit has to
    // be on the sum.
    const std::string fiveMegabytes(5 << 20, 'x');
    const struct {
        std::string extra;
        std::string failure;
    } cases[] = {
        {manyTexts, "More than 1000 metadata chunks in the picture"},
        {pictest::pngChunk("prIv", std::string(9 << 20, 'x')), "Picture metadata larger than 8 MB"},
        {pictest::pngChunk("tEXt", "A\0" + fiveMegabytes) + pictest::pngChunk("tEXt", "B\0" + fiveMegabytes),
         "Picture metadata larger than 8 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        trmtest::writeFile(dir / "meta.png", withChunks(c.extra));
        trmtest::writeFile(dir / "out.png", "kept");
        EXPECT_EQ(run({"--force"}, dir / "meta.png"), kPngquantDecodeError);
        EXPECT_EQ(options.failure, c.failure);
        // Truncated files give the same decode error code; this flag is what tells a refusal for
        // metadata from those.
        EXPECT_TRUE(options.metadataOverLimit);
        EXPECT_EQ(output(), "kept");
    }
}

TEST_F(PngquantTest, SkipIfLargerWritesNothingWhenTheResultIsNotSmaller) {
    // A 2-colour picture of 91 pixels is as small as it gets already.
    trmtest::writeFile(dir / "out.png", "kept");
    EXPECT_EQ(run({"--force", "--skip-if-larger"}, pictest::fixture("colours2.png")), kPngquantNotSmaller);
    EXPECT_EQ(output(), "kept");
    // The same picture without --skip-if-larger is written, which shows that the size comparison
    // alone held back the first run.
    EXPECT_EQ(run({"--force"}, pictest::fixture("colours2.png")), kPngquantSuccess);
    EXPECT_NE(output(), "kept");

    // A smooth true-colour picture shrinks enough to be written.
    writeGradientPng(dir / "gradient.png", 300, 200);
    EXPECT_EQ(run({"--force", "--speed", "1", "--skip-if-larger"}, dir / "gradient.png"), kPngquantSuccess);
    EXPECT_LT(output().size(), fs::file_size(dir / "gradient.png"));
}

TEST_F(PngquantTest, FailuresLeaveTheOutputAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        fs::path input;
        int code;
        std::string failure;
        // Zero means no fault, so rows that need none leave it out.
        int fault = 0; // errno injected into the output's write
    };
    const Case cases[] = {
        {{},
         pictest::fixture("rgb.png"),
         kPngquantNotOverwriting,
         "the output file exists (not overwriting without --force)"},
        {{"--force"}, dir / "missing.png", kPngquantReadError, "cannot be opened: No such file or directory"},
        {{"--force"},
         pictest::fixture("rgb-truncated.png"),
         kPngquantDecodeError,
         "not a readable PNG file: Read Error"},
        {{"--force"},
         pictest::fixture("palette-missing.png"),
         kPngquantDecodeError,
         "not a readable PNG file: IDAT: Missing PLTE before IDAT"},
        {{"--force", "--quality", "100-100"},
         pictest::fixture("photo.png"),
         kPngquantQualityTooLow,
         "the quality would be below the minimum of 100"},
        {{"--force"},
         pictest::fixture("rgb.png"),
         kPngquantCantWrite,
         "the output cannot be written: No space left on device",
         ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.string() + " " + std::to_string(c.code));
        // Written before the fault is set, so that preparing the file cannot use it up. The
        // existing file also makes the first row, which lacks --force, fail.
        trmtest::writeFile(dir / "out.png", "kept");
        if (c.fault != 0)
            os::injectFault(os::FaultPoint::Write, c.fault);
        EXPECT_EQ(run(c.args, c.input), c.code);
        // Cleared before the checks, so that a fault cannot reach the next row.
        os::clearFaults();
        if (!c.failure.empty()) {
            EXPECT_EQ(options.failure, c.failure);
        }
        EXPECT_FALSE(options.metadataOverLimit);
        if (c.fault == 0) {
            EXPECT_EQ(output(), "kept");
        }
    }
}

// A cancel is seen in every step: reading, gathering colours, the palette search, remapping and
// compressing. The run stops there with nothing written and asks no more.
TEST_F(PngquantTest, CancelStopsEveryStepAndWritesNothing) {
    writeGradientPng(dir / "medium.png", 1600, 1000);
    for (const float stop : {2.0f, 15.0f, 40.0f, 60.0f, 90.0f}) {
        SCOPED_TRACE(stop);
        trmtest::writeFile(dir / "out.png", "kept");
        // Stays at -1 if the callback never reaches the stop; the run then finishes and the check
        // of the code fails.
        float seen = -1;
        bool stopped = false;
        bool askedAfterStop = false;
        const int code = run({"--force", "--speed", "4"}, dir / "medium.png", [&](float percent) {
            // Comes before stopped is set, so the call that cancels does not count, but any later
            // call does.
            askedAfterStop |= stopped;
            if (percent >= stop && !stopped) {
                seen = percent;
                stopped = true;
            }
            return !stopped;
        });
        EXPECT_EQ(code, kPngquantCancelled);
        // With a stop at 40 the cancelling call must report less than 50; a step that jumps from
        // 39 to 55 without asking fails here.
        EXPECT_LT(seen, stop + 10) << "the step did not ask while it worked";
        EXPECT_FALSE(askedAfterStop);
        EXPECT_EQ(output(), "kept");
    }
}

// libimagequant 2.17 loses row buffers when it remaps a picture of more than 4 megapixels; none of
// that memory stays with the program.
TEST_F(PngquantTest, ALargePictureLeavesNoMemoryBehind) {
    // 2049 x 2048 is 4,196,352 pixels, just past 4 x 1024 x 1024 = 4,194,304.
    pictest::writeTwoColourPng(dir / "large.png", 2049, 2048);
    // The first run sets up what the threading library keeps for the thread.
    ASSERT_EQ(run({"--force"}, dir / "large.png"), kPngquantSuccess) << options.failure;
    const std::size_t before = pictest::heapBytesInUse();
    ASSERT_EQ(run({"--force"}, dir / "large.png"), kPngquantSuccess) << options.failure;
    // The sizes are unsigned, so they are converted before subtracting: a heap that shrank gives a
    // negative number and passes instead of wrapping to a huge one. Growth below 16 KB is
    // tolerated.
    EXPECT_LT(static_cast<double>(pictest::heapBytesInUse()) - static_cast<double>(before), 16384.0);
}
