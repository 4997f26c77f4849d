// Reads a whole PNG file into 8-bit RGBA pixels for re-quantising: every colour type, bit depth
// and interlacing is expanded (16-bit samples rounded, simple transparency made alpha), and the
// ancillary chunks worth carrying to the copy are kept as they were stored:
// - always those that say how the colours show (gAMA, cHRM, sRGB, iCCP, cICP);
// - unless metadata is dropped, the safe-to-copy ones (pHYs, texts, eXIf, private chunks such as
//   the picture tag) and sCAL;
// - never those tied to the old pixel encoding (bKGD, hIST, sBIT, sPLT, pCAL, unknown
//   unsafe-to-copy chunks) nor tIME, which the new copy would make untrue.
// No chunk is inflated. The chunks count into the picture's MetadataBudget; past it, or past a chunk
// libpng will not hold, the picture is refused (kMetadataOverLimit, with the budget's reason)
// rather than losing metadata. Pictures of more than FastImage::kMaxPixels pixels are refused on their header.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/fileopt/png/PngChunk.h"

namespace qvng {

class RGBAPngReader {
public:
    enum Result { kRead, kCannotOpen, kDamaged, kMetadataOverLimit, kTooLarge, kCancelled, kOutOfMemory };

    // path: the file system's (UTF-8) name. progress gets 0 to 100 as rows are read and stops the
    // read by answering false. On anything but kRead, failure() says why.
    Result read(const std::string& path, bool keepMetadata, const std::function<bool(float)>& progress);

    // The size of the file read, in bytes.
    std::int64_t fileSize() const { return fileSize_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Row y starts at y * width() * 4.
    std::uint8_t* pixels() { return pixels_.get(); }
    void releasePixels() { pixels_.reset(); }
    // The picture's gamma for quantising: 0 (sRGB, or nothing said) or the gAMA value.
    double gamma() const { return gamma_; }
    const std::vector<PngChunk>& chunks() const { return chunks_; }
    const std::string& failure() const { return failure_; }

private:
    std::int64_t fileSize_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<std::uint8_t[]> pixels_;
    double gamma_ = 0;
    std::vector<PngChunk> chunks_;
    std::string failure_;
};

} // namespace qvng
