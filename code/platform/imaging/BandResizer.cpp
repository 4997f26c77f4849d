/*
 * Keeps the latest source rows in a ring of fixed size and writes each output row from it when its
 * last source row arrives. The constructor sets up sampler and ring or leaves a failure in
 * status_; push checks a band and passes its rows singly to takeRow, which does the work.
 * received_ and written_ only ever grow, and together they say which rows are still needed.
 */
#include "platform/imaging/BandResizer.h"

#include <cstring>
#include <new>

#include "platform/imaging/Resize_p.h"

namespace imaging {

BandResizer::BandResizer(int sourceWidth, int sourceHeight, View dst, double xFactor, double yFactor,
                         std::uint64_t maxBytes) noexcept
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), dst_(dst) {
    // Also fills in the output size, on which everything below depends.
    status_ = detail::checkResize(sourceWidth, sourceHeight, dst.channels, dst, xFactor, yFactor, outputWidth_,
                                  outputHeight_);
    if (status_ != Status::ok)
        return;
    if (detail::SuperSampler::workingBytes(sourceWidth, sourceHeight, outputWidth_, outputHeight_, dst.channels,
                                           xFactor, yFactor) > maxBytes) {
        status_ = Status::outOfMemory;
        return;
    }
    // The constructor is noexcept, so an escaping bad_alloc would end the program; it becomes a
    // status instead.
    try {
        sampler_ = std::make_unique<detail::SuperSampler>(sourceWidth, sourceHeight, outputWidth_, outputHeight_,
                                                          dst.channels, xFactor, yFactor);
        // As many slots as the tallest output row covers, so the rows of one output never share a
        // slot.
        capacity_ = sampler_->maxRowCount();
        window_.resize(static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(sampler_->usedRowBytes()));
        rows_.resize(static_cast<std::size_t>(capacity_));
    } catch (const std::bad_alloc&) {
        sampler_.reset();
        status_ = Status::outOfMemory;
    }
}

// Defined here, where SuperSampler is a complete type, as unique_ptr needs to delete it.
BandResizer::~BandResizer() = default;

Status BandResizer::push(ConstView band) {
    if (status_ != Status::ok)
        return status_;
    // Comes before the null check, so an empty band may have no data.
    if (band.height == 0)
        return Status::ok;
    if (band.data == nullptr)
        return Status::nullBuffer;
    if (band.channels != dst_.channels)
        return Status::badChannels;
    // Every check precedes the first takeRow, so a refused band changes nothing.
    if (band.width != sourceWidth_ || band.height < 0 || band.height > sourceHeight_ - received_ ||
        band.stride < band.width * band.channels)
        return Status::badSize;
    for (int i = 0; i < band.height; ++i)
        takeRow(band.row(i));
    return Status::ok;
}

void BandResizer::takeRow(const std::uint8_t* row) {
    const int r = received_++;
    // A row before the next output row's first is covered by no output still to come.
    if (written_ == outputHeight_ || r < sampler_->firstRow(written_))
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(sampler_->usedRowBytes());
    // With a capacity of 3, row 7 goes to slot 1 and replaces row 4. The copy comes before the
    // loop because this row may be the last one an output row waits for.
    std::memcpy(window_.data() + static_cast<std::size_t>(r % capacity_) * rowBytes, row, rowBytes);
    // A loop, since one source row can complete several output rows, as when enlarging. An output
    // that starts at row 4 and covers 3 rows is written when row 6 is in.
    while (written_ < outputHeight_ && sampler_->firstRow(written_) + sampler_->rowCount(written_) - 1 <= r) {
        const int first = sampler_->firstRow(written_);
        // Puts the rows back in source order: with a capacity of 3, rows 4, 5 and 6 lie in slots
        // 1, 2 and 0.
        for (int k = 0; k < sampler_->rowCount(written_); ++k)
            rows_[static_cast<std::size_t>(k)] =
                window_.data() + static_cast<std::size_t>((first + k) % capacity_) * rowBytes;
        sampler_->outputRow(written_, rows_.data(), dst_.row(written_));
        ++written_;
    }
}

} // namespace imaging
