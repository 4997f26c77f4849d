/*
 * Owns the memory behind pixel buffers. allocate() derives a padded stride, checks the total size
 * and calls obtain(), which uses the heap for small buffers and the thread's pool or a fresh
 * mapping for large ones. reset() hands the memory to release(), which must choose the same route
 * back, so the capacity travels with the pointer through every move. Failures come back as an
 * empty Image.
 */
#include "platform/imaging/Image.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/imaging/BufferPool_p.h"

namespace imaging {

namespace {

constexpr std::int64_t kRowAlignment = 64;

// Buffers from this size on are mapped directly and unmapped when freed. From the C library's
// heap, freed bitmaps stay with the process (its mapping threshold grows with every large free),
// so a document of many pictures would keep the memory of all of them.
constexpr std::size_t kMapFrom = std::size_t(256) << 10;

// `capacity` receives the size of what was obtained: a pooled buffer may be larger than asked.
void* obtain(std::size_t bytes, std::size_t& capacity) {
    capacity = bytes;
    if (bytes >= kMapFrom) {
        // take() leaves capacity alone when it finds nothing, so a fresh mapping keeps the size
        // set above, which munmap needs later.
        if (void* pooled = pool::take(bytes, capacity))
            return pooled;
        void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return nullptr;
        ::madvise(memory, bytes, MADV_HUGEPAGE);
        return memory;
    }
    void* memory = nullptr;
    return posix_memalign(&memory, kRowAlignment, bytes) == 0 ? memory : nullptr;
}

void release(void* memory, std::size_t capacity) {
    // Capacity tells the origin: a pooled or mapped block is never below kMapFrom, and a heap
    // block always is. Recording a different size would send memory to the wrong deallocator.
    if (capacity >= kMapFrom) {
        if (!pool::keep(memory, capacity))
            ::munmap(memory, capacity);
    } else
        std::free(memory);
}

} // namespace

Image::~Image() {
    reset();
}

Image::Image(Image&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)), channels_(std::exchange(other.channels_, 0)),
      stride_(std::exchange(other.stride_, 0)), capacity_(std::exchange(other.capacity_, 0)) {}

Image& Image::operator=(Image&& other) noexcept {
    // Without this test a self-move would free the pixels and then keep nothing.
    if (this != &other) {
        reset();
        data_ = std::exchange(other.data_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        channels_ = std::exchange(other.channels_, 0);
        stride_ = std::exchange(other.stride_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void Image::reset() noexcept {
    if (data_ != nullptr)
        release(data_, capacity_);
    // Clearing the pointer makes a repeated reset, or the destructor after it, do nothing.
    data_ = nullptr;
    width_ = height_ = channels_ = stride_ = 0;
    capacity_ = 0;
}

int Image::strideFor(int width, int channels) noexcept {
    if (width <= 0 || (channels != 1 && channels != 3 && channels != 4))
        return 0;
    std::int64_t bytes = static_cast<std::int64_t>(width) * channels;
    // Rounds up to a multiple of 64: 100 pixels of 3 channels need 300 bytes and get a stride of
    // 320.
    bytes = (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    return bytes > std::numeric_limits<int>::max() ? 0 : static_cast<int>(bytes);
}

Image Image::allocate(int width, int height, int channels) noexcept {
    Image image;
    const int stride = strideFor(width, channels);
    if (stride == 0 || height <= 0)
        return image;
    // The product is formed in 128 bits so that it cannot wrap before it is compared with the
    // limit.
    const auto total = static_cast<unsigned __int128>(stride) * static_cast<unsigned>(height);
    if (total > static_cast<unsigned __int128>(std::numeric_limits<std::ptrdiff_t>::max()))
        return image;
    std::size_t capacity = 0;
    void* memory = obtain(static_cast<std::size_t>(total), capacity);
    if (memory == nullptr)
        return image;
    image.capacity_ = capacity;
    image.data_ = static_cast<std::uint8_t*>(memory);
    image.width_ = width;
    image.height_ = height;
    image.channels_ = channels;
    image.stride_ = stride;
    return image;
}

Image Image::clone() const noexcept {
    if (empty())
        return {};
    Image copy = allocate(width_, height_, channels_);
    // Equal width and channels give an equal stride, so one memcpy covers all rows, padding
    // included.
    if (copy)
        std::memcpy(copy.data_, data_, byteCount());
    return copy;
}

} // namespace imaging
