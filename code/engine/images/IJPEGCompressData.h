// What the JPEG encoder asks of a picture. Colour type 2 is RGB, 8 CMYK, anything else grey.
#pragma once

#include <cstdint>
#include <vector>

namespace trmaengine {
class OutputStream;
}

class IJPEGCompressData {
public:
    virtual const std::uint8_t* getPixels() const = 0;
    virtual std::int32_t getWidth() const = 0;
    virtual std::int32_t getHeight() const = 0;
    virtual std::int32_t getColourType() const = 0;
    virtual std::int32_t getJPEGQualityLevel() const = 0;
    virtual std::int32_t getQualityFactor() const = 0;
    virtual const std::uint8_t* getColourProfile() const = 0;
    virtual std::int32_t getColourProfileLength() const = 0;
    virtual std::int32_t getStride() const = 0;
    // Empty for libjpeg's standard tables.
    virtual std::vector<std::vector<std::uint32_t>> getQuantisationTables() const = 0;
    virtual bool getKeepMetadata() const = 0;
    // 0 encoder default, 1 none, 2 horizontal only, 3 horizontal and vertical.
    virtual std::int32_t getSubsampling() const = 0;
    virtual bool getOptimiseCoding() const = 0;
    virtual bool getLinearScale() const = 0;
    virtual trmaengine::OutputStream* getOutputStream() const = 0;
    virtual ~IJPEGCompressData() = default;
};
