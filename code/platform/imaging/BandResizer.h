// The super-sampling resize of Primitives.h fed with the source in bands of rows, top to bottom:
// each output row is written as soon as the source rows it covers are in, and only those rows
// are held, so a large picture can be decoded and shrunk without ever being whole in memory.
// The output equals resizeSuper's for the same source, destination and factors, byte for byte.
//
// Contract: construct with the source's size and the whole destination, check status(), then
// push the source's rows in order, in bands of any height, until rowsReceived() is the source's
// height; the destination must outlive the pushes. Nothing throws.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/imaging/Image.h"

namespace imaging {

namespace detail {
class SuperSampler;
}

class BandResizer {
public:
    // Arguments as resizeSuper's, the source given by its size and channel count (dst's).
    // maxBytes: what its own working memory (the window of source rows, weights, accumulators) may
    // take; past it the status is outOfMemory and nothing is allocated.
    BandResizer(int sourceWidth, int sourceHeight, View dst, double xFactor, double yFactor,
                std::uint64_t maxBytes) noexcept;
    ~BandResizer();
    BandResizer(const BandResizer&) = delete;
    BandResizer& operator=(const BandResizer&) = delete;

    // ok, or why the resize cannot be done (then every push answers the same).
    Status status() const { return status_; }
    int outputWidth() const { return outputWidth_; }
    int outputHeight() const { return outputHeight_; }

    // The next band.height rows of the source (band.width and channels those of the source);
    // rows past the source's height are refused with badSize and nothing is taken.
    Status push(ConstView band);
    int rowsReceived() const { return received_; }
    // Output rows written so far; all of them once every source row is in.
    int rowsWritten() const { return written_; }

private:
    void takeRow(const std::uint8_t* row);

    Status status_ = Status::ok;
    int sourceWidth_;
    int sourceHeight_;
    View dst_;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    std::unique_ptr<detail::SuperSampler> sampler_;
    // The source rows still to be covered, row r in slot r % capacity.
    std::vector<std::uint8_t> window_;
    int capacity_ = 0;
    std::vector<const std::uint8_t*> rows_;
    int received_ = 0;
    int written_ = 0;
};

} // namespace imaging
