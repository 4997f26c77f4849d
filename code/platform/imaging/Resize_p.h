// Inside the layer: one super-sampling resize as a row step, shared by the whole-picture resize
// and the band-wise one, so that both give the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/imaging/Image.h"

namespace imaging::detail {

// The argument checks of a resize of a source of that size into dst, and the output size.
Status checkResize(int sourceWidth, int sourceHeight, int channels, View dst, double xFactor, double yFactor,
                   int& outputWidth, int& outputHeight);

class SuperSampler {
public:
    // outputWidth and outputHeight are at most trunc(factor x source) and positive; channels 1, 3
    // or 4. Throws std::bad_alloc.
    SuperSampler(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight, int channels,
                 double xFactor, double yFactor);
    // At least what such a sampler and a window of the source rows one output row covers take,
    // in bytes; told before anything is allocated.
    static std::uint64_t workingBytes(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight,
                                      int channels, double xFactor, double yFactor);

    // The source rows output row y covers: rowCount(y) rows from firstRow(y); both never fall as
    // y grows.
    int firstRow(int y) const { return rows_.start[static_cast<std::size_t>(y)]; }
    int rowCount(int y) const { return rows_.count[static_cast<std::size_t>(y)]; }
    // The most rows any output row covers.
    int maxRowCount() const { return maxRowCount_; }
    // The bytes of a source row that some output pixel covers (from its start).
    int usedRowBytes() const { return rowLength_; }

    // Writes output row y from the rowCount(y) source rows it covers.
    void outputRow(int y, const std::uint8_t* const* sourceRows, std::uint8_t* out);

    // Which source samples one output sample covers, and with which weights (summing to 1).
    struct AxisWeights {
        std::vector<int> start;
        std::vector<int> count;
        std::vector<int> offset; // into weights
        std::vector<float> weights;
        int sourceEnd = 0; // one past the last source index any output uses
    };

private:
    AxisWeights rows_;
    AxisWeights columns_;
    bool xIdentity_;
    int channels_;
    int outputWidth_;
    int rowLength_;
    int taps_ = 1;
    int maxRowCount_ = 1;
    std::vector<float> padded_; // column weights, taps_ per output pixel
    std::vector<float> acc_;
    std::vector<float> out_;
};

} // namespace imaging::detail
