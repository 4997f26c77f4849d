// Shared helpers of the picture tests: the generated fixture pictures, decoding through
// RasterImage, pixels as RGBA, and taking JPEG and PNG files apart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/images/FastImage.h"
#include "engine/images/RasterImage.h"

namespace pictest {

// Folder with the pictures of fixtures/make_pictures.py, made once per test program.
const std::filesystem::path& fixtures();
std::filesystem::path fixture(const std::string& name);
std::string fixtureBytes(const std::string& name);

std::u16string widePath(const std::filesystem::path& p);

RasterImage decodeFile(const std::filesystem::path& p, int format, bool keepMetadata = false);
RasterImage decodeBytes(const std::string& bytes, int format, bool keepMetadata = false);

// Pixels as red, green, blue, alpha: palettes looked up, key colours made transparent.
std::vector<std::uint8_t> toRGBA(const FastImage& image);

std::string saved(RasterImage& image, int format);

struct Segment {
    int marker;
    std::string payload;
};
// The segments of a JPEG up to its first start-of-scan.
std::vector<Segment> jpegSegments(const std::string& jpeg);
// (type, data) of every PNG chunk.
std::vector<std::pair<std::string, std::string>> pngChunks(const std::string& png);
// One PNG chunk: length, type, data and checksum.
std::string pngChunk(const std::string& type, const std::string& data);

// Largest difference between two RGBA buffers over the pixels whose expected alpha is not 0 (colour)
// and all pixels (alpha).
int maxColourDifference(const std::vector<std::uint8_t>& actual, const std::string& expected);

// Bytes the C library's allocator holds for the program (0 where it does not tell, as under
// AddressSanitizer, whose leak check then stands in).
std::size_t heapBytesInUse();

// A two-colour RGB picture of width x height written with PIL: quick to make and to quantise.
void writeTwoColourPng(const std::filesystem::path& path, int width, int height);

// Runs /usr/bin/python3 with a short program; its standard output.
std::string python(const std::string& program, const std::vector<std::string>& args = {});

} // namespace pictest
