/*
 * Checks how a pngquant command line is turned into options, without running any compression. A
 * helper puts a program name before the arguments and hands them to the parser, which returns a
 * result code and fills an options object. One test feeds the full set of arguments with its
 * expected defaults, and two run tables: accepted spellings with a check per row, and refused ones
 * with the code and exact text expected. On refusal the failure text in the options explains the
 * code.
 */
#include "engine/fileopt/png/PngquantOptions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace qvng;

namespace {

// Keeps the code beside the options it belongs to, since the reason for a refusal is in
// options.failure and not in the code.
struct Parsed {
    int code;
    PngquantOptions options;
};

// Takes the list by value because it inserts the program name in front, so {"-f", "i.png"} is
// parsed with a count of 3. No null pointer ends the array, so the parser has to go by the count.
Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "pngquant.exe");
    Parsed p;
    p.code = pngquant_parse_options(static_cast<int>(args.size()), args.data(), &p.options);
    return p;
}

} // namespace

TEST(PngquantOptions, TheEnginesVectorGivesTheProgramsDefaultsWithItsFourOptions) {
    const Parsed p =
        parse({"--force", "--speed", "1", "--skip-if-larger", "--output", "/t/out.png", "--", "/t/in.png"});
    ASSERT_EQ(p.code, kPngquantSuccess) << p.options.failure;
    EXPECT_TRUE(p.options.force);
    EXPECT_TRUE(p.options.skipIfLarger);
    EXPECT_EQ(p.options.speed, 1);
    EXPECT_EQ(p.options.outputPath, "/t/out.png");
    EXPECT_EQ(p.options.inputPath, "/t/in.png");
    // The program's defaults: no quality limit, 256 colours, full dithering, metadata kept.
    EXPECT_EQ(p.options.minQuality, 0);
    EXPECT_EQ(p.options.maxQuality, 100);
    EXPECT_EQ(p.options.maxColours, 256);
    EXPECT_EQ(p.options.floyd, 1.0f);
    EXPECT_FALSE(p.options.strip);
    EXPECT_TRUE(p.options.failure.empty());
}

TEST(PngquantOptions, AcceptedForms) {
    struct Case {
        std::vector<const char*> args;
        // A plain function pointer is enough because the lambdas capture nothing; a check can look
        // only at the options passed to it.
        void (*check)(const PngquantOptions&);
    };
    const Case cases[] = {
        {{"-f", "-s", "11", "-o", "o.png", "i.png"},
         [](const PngquantOptions& o) {
             EXPECT_TRUE(o.force);
             EXPECT_EQ(o.speed, 11);
             EXPECT_EQ(o.outputPath, "o.png");
         }},
        {{"--speed=3", "--output=o.png", "i.png"},
         [](const PngquantOptions& o) {
             EXPECT_EQ(o.speed, 3);
             EXPECT_EQ(o.outputPath, "o.png");
         }},
        {{"--quality", "40-80", "i.png"},
         [](const PngquantOptions& o) {
             EXPECT_EQ(o.minQuality, 40);
             EXPECT_EQ(o.maxQuality, 80);
         }},
        {{"-Q", "70", "i.png"},
         [](const PngquantOptions& o) {
             // A single number is the maximum and leaves the minimum at 0, so "70" means 0 to 70.
             EXPECT_EQ(o.minQuality, 0);
             EXPECT_EQ(o.maxQuality, 70);
         }},
        {{"--nofs", "i.png"}, [](const PngquantOptions& o) { EXPECT_EQ(o.floyd, 0.0f); }},
        {{"--floyd=0.5", "--strip", "i.png"},
         [](const PngquantOptions& o) {
             // 0.5 is exact in binary, so comparing the floats for equality holds.
             EXPECT_EQ(o.floyd, 0.5f);
             EXPECT_TRUE(o.strip);
         }},
        {{"64", "--", "i.png"}, [](const PngquantOptions& o) { EXPECT_EQ(o.maxColours, 64); }},
        // After "--" everything is a file, even what looks like an option or a colour count.
        {{"--", "-o.png"}, [](const PngquantOptions& o) { EXPECT_EQ(o.inputPath, "-o.png"); }},
        {{"--", "64"},
         [](const PngquantOptions& o) {
             EXPECT_EQ(o.inputPath, "64");
             EXPECT_EQ(o.maxColours, 256);
         }},
        // Without --output the program's names: "-fs8.png" dithered, "-or8.png" not.
        {{"/t/pic.png"}, [](const PngquantOptions& o) { EXPECT_EQ(o.outputPath, "/t/pic-fs8.png"); }},
        {{"--nofs", "/t/pic.PNG"},
         [](const PngquantOptions& o) { EXPECT_EQ(o.outputPath, "/t/pic-or8.png"); }},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        // Reads the first argument, so a row in this table must have at least one.
        SCOPED_TRACE(c.args.front());
        // Ends the whole test at the first refused row, since the check would then read options
        // from a failed parse.
        ASSERT_EQ(p.code, kPngquantSuccess) << p.options.failure;
        c.check(p.options);
    }
}

TEST(PngquantOptions, ErrorsNameTheArgument) {
    struct Case {
        std::vector<const char*> args;
        int code;
        std::string failure;
    };
    const Case cases[] = {
        {{}, kPngquantMissingArgument, "no input file"},
        {{"--force", "--"}, kPngquantMissingArgument, "no input file"},
        {{"--output"}, kPngquantMissingArgument, "--output needs a value"},
        {{"i.png", "--speed"}, kPngquantMissingArgument, "--speed needs a value"},
        {{"--verbose", "i.png"}, kPngquantInvalidArgument, "unknown option --verbose"},
        {{"--speed", "0", "i.png"}, kPngquantInvalidArgument, "the speed must be 1 to 11: 0"},
        {{"--speed", "12", "i.png"}, kPngquantInvalidArgument, "the speed must be 1 to 11: 12"},
        {{"--speed", "1x", "i.png"}, kPngquantInvalidArgument, "the speed must be 1 to 11: 1x"},
        {{"--quality", "80-40", "i.png"},
         kPngquantInvalidArgument,
         "the quality must be MIN-MAX from 0 to 100: 80-40"},
        {{"--quality", "0-101", "i.png"},
         kPngquantInvalidArgument,
         "the quality must be MIN-MAX from 0 to 100: 0-101"},
        {{"--floyd=2", "i.png"}, kPngquantInvalidArgument, "--floyd takes a level from 0 to 1: --floyd=2"},
        {{"--output=", "i.png"}, kPngquantInvalidArgument, "the output path is empty"},
        {{"1", "i.png"}, kPngquantInvalidArgument, "the number of colours must be 2 to 256: 1"},
        {{"a.png", "b.png"}, kPngquantInvalidArgument, "only one input file is supported"},
        {{"-"}, kPngquantInvalidArgument, "standard input and output are not supported"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        // The trace uses the expected text, not the first argument, because the first row has no
        // arguments.
        SCOPED_TRACE(c.failure);
        EXPECT_EQ(p.code, c.code);
        EXPECT_EQ(p.options.failure, c.failure);
    }
    PngquantOptions options;
    // With a count of 0 there is not even a program name, so the parser must answer before it
    // reads the null array.
    EXPECT_EQ(pngquant_parse_options(0, nullptr, &options), kPngquantMissingArgument);
}
