// One encoder request of the re-encoding pass: raw samples as a baseline JPEG at a quality level,
// optimised Huffman tables, no metadata.
#pragma once

#include "engine/images/IJPEGCompressData.h"

// Carries plain numbers and two borrowed pointers to the encoder. Samples and output stream are
// neither copied nor freed here, so both must outlive the request.
class JPEGCompressData : public IJPEGCompressData {
public:
    JPEGCompressData(const std::uint8_t* samples, int width, int height, int colourType, int qualityLevel,
                     trmaengine::OutputStream* output)
        : samples_(samples), width_(width), height_(height), colourType_(colourType), qualityLevel_(qualityLevel),
          output_(output) {}

    const std::uint8_t* getPixels() const override { return samples_; }
    std::int32_t getWidth() const override { return width_; }
    std::int32_t getHeight() const override { return height_; }
    std::int32_t getColourType() const override { return colourType_; }
    std::int32_t getJPEGQualityLevel() const override { return qualityLevel_; }
    std::int32_t getQualityFactor() const override { return 0; }
    // The null profile goes with a profile length of 0, and the two have to change together.
    const std::uint8_t* getColourProfile() const override { return nullptr; }
    std::int32_t getColourProfileLength() const override { return 0; }
    // Rows are taken as tightly packed: a width of 100 gives 300 bytes for colour type 2 and 400
    // for type 8, with no padding added.
    std::int32_t getStride() const override;
    std::vector<std::vector<std::uint32_t>> getQuantisationTables() const override { return {}; }
    bool getKeepMetadata() const override { return false; }
    std::int32_t getSubsampling() const override { return 0; }
    bool getOptimiseCoding() const override { return true; }
    bool getLinearScale() const override { return false; }
    trmaengine::OutputStream* getOutputStream() const override { return output_; }

private:
    const std::uint8_t* samples_;
    int width_;
    int height_;
    // getStride() reads 8 as four bytes a pixel, 2 as three and anything else as one.
    int colourType_;
    int qualityLevel_;
    trmaengine::OutputStream* output_;
};
