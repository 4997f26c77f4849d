// Pictures that cost their reader far more than their size, made at test time: a JPEG that repeats
// a scan, a zlib stream of zeros that inflates a thousandfold, a PNG of zeros as large as PNG goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace hostilepictures {

// A progressive grey JPEG of width x height pixels of one shade, whose last scan (a refinement of
// nothing, a few bytes) is repeated until the file has `scans` scans (at least libjpeg's own 6).
std::string manyScanJpeg(int width, int height, int scans);

// A zlib stream that inflates to `prefix` and then `zeros` zero bytes (at least 64 KiB): one flushed
// block of 64 KiB of zeros, repeated, since zeros are all its matches can refer to, and the rest.
std::string zeroZlibStream(const std::string& prefix, std::uint64_t zeros);

// One PNG chunk: length, type, data and checksum.
std::string pngChunk(const std::string& type, const std::string& data);

// An 8-bit PNG of zeros (black), width x height, with `channels` 1 (grey) or 3 (RGB) and `extra`
// (whole chunks) before its image data.
void writeZeroPng(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, int channels,
                  const std::string& extra = {});

} // namespace hostilepictures
