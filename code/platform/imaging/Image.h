// Pixel buffers of 8-bit samples with 1, 3 or 4 interleaved channels, and views into them.
// Rows are 64-byte aligned; the stride is chosen by the allocator. Buffers of a bitmap's size are
// mapped directly, so that freeing one gives its memory back to the system (or, while a
// BufferPoolScope is open, to the next picture). Nothing here throws: a buffer
// that cannot be allocated is simply empty, and operations report bad arguments by Status.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imaging {

enum class Status {
    ok,
    nullBuffer,  // a view without data
    badSize,     // width or height not positive, or destination too small
    badChannels, // channel counts not supported or not matching
    badArgument, // factor, channel index or order out of range
    outOfMemory, // working memory could not be had
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Read-only window on pixels: `height` rows of `width` pixels, `stride` bytes apart.
struct ConstView {
    const std::uint8_t* data = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    int channels = 0;

    const std::uint8_t* row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
    // The caller keeps the rectangle inside the view.
    ConstView sub(const Rect& r) const {
        return {row(r.y) + static_cast<std::ptrdiff_t>(r.x) * channels, stride, r.width, r.height, channels};
    }
};

struct View {
    std::uint8_t* data = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    int channels = 0;

    std::uint8_t* row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
    View sub(const Rect& r) const {
        return {row(r.y) + static_cast<std::ptrdiff_t>(r.x) * channels, stride, r.width, r.height, channels};
    }
    operator ConstView() const { return {data, stride, width, height, channels}; }
};

// Owning, move-only buffer.
class Image {
public:
    Image() noexcept = default;
    ~Image();
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Empty when the size is not positive, channels is not 1, 3 or 4, the byte count would
    // overflow, or memory runs out. The contents are not initialised.
    static Image allocate(int width, int height, int channels) noexcept;
    // The stride `allocate` would choose (0 when the row would overflow).
    static int strideFor(int width, int channels) noexcept;

    bool empty() const { return data_ == nullptr; }
    explicit operator bool() const { return data_ != nullptr; }
    std::uint8_t* data() const { return data_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int channels() const { return channels_; }
    int stride() const { return stride_; }
    std::size_t byteCount() const {
        return static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_);
    }
    std::uint8_t* row(int y) const { return data_ + static_cast<std::ptrdiff_t>(y) * stride_; }

    View view() const { return {data_, stride_, width_, height_, channels_}; }
    ConstView constView() const { return {data_, stride_, width_, height_, channels_}; }

    // A deep copy (empty when allocation fails).
    Image clone() const noexcept;
    void reset() noexcept;

private:
    std::uint8_t* data_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int channels_ = 0;
    int stride_ = 0;
    std::size_t capacity_ = 0; // bytes held, at least stride x height (see BufferPool.h)
};

} // namespace imaging
