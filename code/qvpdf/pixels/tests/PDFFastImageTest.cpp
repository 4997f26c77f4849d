#include "qvpdf/pixels/PDFFastImage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::uint64_t kBudget = std::uint64_t(1) << 29;

std::string gradient(int width, int height, int components) {
    std::string s;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                s.push_back(static_cast<char>((x + 3 * y + 50 * c) & 0xFF));
    return s;
}

// The samples handed over in pieces of 7 bytes, cutting rows anywhere.
SampleSource inPieces(std::string samples) {
    return [samples = std::move(samples)](const std::function<void(std::string_view)>& sink) {
        for (std::size_t at = 0; at < samples.size(); at += 7)
            sink(std::string_view(samples).substr(at, 7));
    };
}

TEST(PDFResample, SizesRowsAndRefusals) {
    struct Case {
        const char* name;
        int width, height, newWidth, newHeight, components;
        bool ok;
        std::size_t bytes;
    } cases[] = {
        {"DeviceGray", 1000, 500, 400, 200, 1, true, 400u * 200},
        // Rows in memory are padded; what comes back is not.
        {"DeviceRGB", 37, 11, 13, 5, 3, true, 13u * 5 * 3},
        {"DeviceCMYK", 9, 9, 9, 9, 4, true, 9u * 9 * 4},
        {"CalGray", 20, 20, 10, 10, 1, false, 0},
        {"DeviceRGB", 20, 20, 10, 10, 1, false, 0}, // components do not match the space
        {"DeviceGray", 20, 20, 40, 40, 1, false, 0}, // a picture without palette never grows
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(resizeSamples(inPieces(gradient(c.width, c.height, c.components)), c.width, c.height, c.newWidth,
                                c.newHeight, c.name, c.components, "", 0, 0, kBudget, out),
                  c.ok)
            << c.name << " " << c.width;
        EXPECT_EQ(out.size(), c.bytes) << c.name << " " << c.width;
    }
    std::string out;
    // The pixels and their copy alone take 160 KB.
    EXPECT_FALSE(resizeSamples(inPieces(gradient(1000, 500, 1)), 1000, 500, 400, 200, "DeviceGray", 1, "", 0, 0,
                               100 * 1024, out));
    EXPECT_TRUE(resizeSamples(inPieces(gradient(1000, 500, 1)), 1000, 500, 400, 200, "DeviceGray", 1, "", 0, 0,
                              400 * 1024, out));
    std::string shortSamples = gradient(10, 10, 1);
    shortSamples.pop_back();
    EXPECT_FALSE(resizeSamples(inPieces(shortSamples), 10, 10, 5, 5, "DeviceGray", 1, "", 0, 0, kBudget, out));
}

TEST(PDFResample, AveragesAndKeepsUniformColours) {
    // Two columns of 0 and 200 become one of their mean; a uniform colour stays exact.
    std::string twoColumns;
    for (int y = 0; y < 4; ++y)
        twoColumns += std::string("\x00\xC8", 2);
    std::string out;
    ASSERT_TRUE(resizeSamples(inPieces(twoColumns), 2, 4, 1, 2, "DeviceGray", 1, "", 0, 0, kBudget, out));
    EXPECT_EQ(out, std::string(2, static_cast<char>(100)));

    std::string rgb;
    for (int i = 0; i < 30 * 30; ++i)
        rgb += "\x10\x80\xF0";
    ASSERT_TRUE(resizeSamples(inPieces(rgb), 30, 30, 7, 11, "DeviceRGB", 3, "", 0, 0, kBudget, out));
    for (std::size_t i = 0; i < out.size(); i += 3)
        ASSERT_EQ(out.substr(i, 3), "\x10\x80\xF0") << i;
}

TEST(PDFResample, PalettesExpandIntoTheirBase) {
    const std::string rgbTable("\x01\x02\x03\x04\x05\x06", 6);
    // Index 7 is past the last entry and takes the last entry.
    const std::string indices("\x00\x01\x07\x01", 4);
    std::string out;
    ASSERT_TRUE(resizeSamples(inPieces(indices), 2, 2, 2, 2, "DeviceRGB", 1, rgbTable, 2, 3, kBudget, out));
    EXPECT_EQ(out, std::string("\x01\x02\x03\x04\x05\x06\x04\x05\x06\x04\x05\x06", 12));

    const std::string cmykTable("\x0A\x0B\x0C\x0D", 4);
    ASSERT_TRUE(resizeSamples(inPieces(std::string(6, '\0')), 3, 2, 3, 2, "DeviceCMYK", 1, cmykTable, 1, 4, kBudget, out));
    EXPECT_EQ(out.size(), 3u * 2 * 4);
    EXPECT_EQ(out.substr(20), "\x0A\x0B\x0C\x0D");

    // A table shorter than its entry count is refused.
    EXPECT_FALSE(resizeSamples(inPieces(indices), 2, 2, 2, 2, "DeviceRGB", 1, rgbTable.substr(0, 5), 2, 3, kBudget, out));
}

} // namespace

namespace {

TEST(PDFResample, SamplesPastThePictureFailAndTheSourcesErrorsPassOn) {
    std::string out;
    EXPECT_FALSE(resizeSamples(inPieces(gradient(10, 10, 1) + "x"), 10, 10, 5, 5, "DeviceGray", 1, "", 0, 0, kBudget, out));
    EXPECT_TRUE(out.empty());
    const SampleSource failing = [](const std::function<void(std::string_view)>& sink) {
        sink(std::string(30, 'a'));
        throw std::runtime_error("decoding failed");
    };
    EXPECT_THROW(resizeSamples(failing, 10, 10, 5, 5, "DeviceGray", 1, "", 0, 0, kBudget, out), std::runtime_error);
}

} // namespace
