/*
 * Parses a bitmap's headers and palette from front to back, then hands out pixel rows one at a
 * time. readHeader has to succeed before readRow: it picks the row conversion, sizes the row
 * buffer and leaves the stream at the first pixel row. The stream is only ever read forwards, so a
 * running position tells how far the pixel data still is. Rows come in file order, and isTopDown
 * tells the caller at which end of the picture they start.
 */
#include "engine/images/BMPReader.h"

#include <cstring>
#include <limits>

#include "engine/errors/Exception.h"
#include "engine/streams/InputStream.h"

namespace {

// Bitmap fields are little-endian; putting them together byte by byte works on any host and at any
// alignment.
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Bytes of one padded file row: rows are whole 32-bit words.
std::uint64_t paddedRowSize(std::uint32_t bitCount, std::int64_t width) {
    // For 24 bits and width 5: 120 + 31 = 151, / 32 = 4 words, so 16 bytes for 15 bytes of pixels.
    // The product is taken in 64 bits because a large width would overflow 32.
    return (static_cast<std::uint64_t>(bitCount) * static_cast<std::uint64_t>(width) + 31) / 32 * 4;
}

} // namespace

BMPReader::BMPReader(InputStream& stream, bool alphaWanted) : stream_(stream), alphaWanted_(alphaWanted) {}

BMPReader::~BMPReader() = default;

// A short read counts as failure, so callers never work on a half-filled buffer.
bool BMPReader::readExactly(void* buffer, std::uint32_t count) {
    return stream_.read(buffer, count) == count;
}

bool BMPReader::skipExactly(std::uint64_t count) {
    // The stream's skip takes a 32-bit count, so a longer distance goes in pieces of at most 1
    // GiB.
    while (count > 0) {
        const auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 1u << 30));
        if (stream_.skip(piece) != piece)
            return false;
        count -= piece;
    }
    return true;
}

int BMPReader::getBitsPerPixel() const {
    // A 32-bit row without alpha is handed out as three bytes per pixel, so callers must size
    // their rows by this value and not by the file's bit count.
    if (bitCount_ == 16 || (bitCount_ == 32 && !alphaWanted_))
        return 24;
    return bitCount_;
}

std::uint32_t BMPReader::rowBytes() const {
    // Rounds up to whole bytes without the file's padding: 1 bit at width 10 gives (10 + 7) / 8 =
    // 2.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(getBitsPerPixel()) * width_ + 7) / 8);
}

bool BMPReader::readHeader() {
    // Every early return below leaves this at none, which makes readRow throw after a refused
    // header.
    reader_ = RowReader::none;
    std::uint8_t fileHeader[14];
    if (!readExactly(fileHeader, 14) || fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return false;
    const std::uint32_t dataOffset = u32(fileHeader + 10);

    std::uint8_t sizeBytes[4];
    if (!readExactly(sizeBytes, 4))
        return false;
    headerSize_ = u32(sizeBytes);
    std::uint8_t info[36];
    // Bytes consumed so far: 14 of file header and 4 of header size. Each later read adds to it.
    std::uint64_t position = 18;
    if (headerSize_ == 12) {
        std::uint8_t core[8];
        if (!readExactly(core, 8))
            return false;
        // The short header has unsigned 16-bit sizes, so such a picture is never top-down; its
        // compression and colour count keep their zero defaults.
        width_ = u16(core);
        height_ = u16(core + 2);
        planes_ = u16(core + 4);
        bitCount_ = u16(core + 6);
        position += 8;
    } else if (headerSize_ >= 40 && headerSize_ != 64) {
        if (!readExactly(info, 36))
            return false;
        position += 36;
        width_ = static_cast<std::int32_t>(u32(info));
        height_ = static_cast<std::int32_t>(u32(info + 4));
        planes_ = u16(info + 8);
        bitCount_ = u16(info + 10);
        compression_ = u32(info + 12);
        imageSize_ = u32(info + 16);
        coloursUsed_ = u32(info + 28);
    } else {
        // 64-byte OS/2 headers and unknown sizes are refused below (bit count 0).
    }

    // Sizes first: a negative width, a zero height or the one height with no positive
    // counterpart would poison every later computation.
    if (width_ <= 0 || height_ == 0 || height_ == std::numeric_limits<std::int32_t>::min())
        return false;
    const std::uint64_t rowSize = paddedRowSize(bitCount_, width_);
    const std::uint64_t dataSize = rowSize * static_cast<std::uint64_t>(getHeight());
    // The row is tested first. Once it fits 32 bits, its product with a height below 2^31 fits 64
    // bits; a product that did wrap belongs to a row already refused.
    if (rowSize > std::numeric_limits<std::uint32_t>::max() ||
        dataSize > std::numeric_limits<std::uint32_t>::max())
        return false;
    if (headerSize_ > 40 && headerSize_ != 64) {
        // A longer header must state the exact data size and leave the colour count at 0; a plain
        // 40-byte header may leave the size at 0 as well.
        if (imageSize_ != dataSize || planes_ != 1 || compression_ != 0 || coloursUsed_ != 0)
            return false;
        if (!skipExactly(headerSize_ - 40))
            return false;
        // For a 108-byte header: 54 + 68 = 122, which is 14 + 108.
        position += headerSize_ - 40;
    }
    if (imageSize_ == 0)
        imageSize_ = static_cast<std::uint32_t>(dataSize);
    // Zero stands for the full palette: 16 entries at 4 bits, 256 at 8.
    if (coloursUsed_ == 0 && bitCount_ <= 8)
        coloursUsed_ = 1u << bitCount_;

    switch (bitCount_) {
    case 1:
    case 24:
        if (compression_ != 0)
            return false;
        break;
    case 4:
        if (compression_ != 0 && compression_ != 2)
            return false;
        break;
    case 8:
        if (compression_ != 0 && compression_ != 1)
            return false;
        break;
    case 16:
    case 32:
        if (compression_ != 0 && compression_ != 3)
            return false;
        break;
    default:
        return false;
    }

    // A palette larger than any index could reach is a damaged header.
    const std::uint32_t paletteLimit = bitCount_ <= 8 ? (1u << bitCount_) : 256u;
    if (coloursUsed_ > paletteLimit)
        return false;
    if (coloursUsed_ != 0) {
        // The short header's entries have no fourth byte.
        const std::uint32_t entrySize = headerSize_ == 12 ? 3 : 4;
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(coloursUsed_) * entrySize);
        if (!readExactly(raw.data(), static_cast<std::uint32_t>(raw.size())))
            return false;
        position += raw.size();
        palette_.resize(coloursUsed_);
        for (std::uint32_t i = 0; i < coloursUsed_; ++i) {
            const std::uint8_t* e = raw.data() + i * entrySize; // blue, green, red
            // Red ends up in the lowest byte: file bytes 1, 2, 3 (blue, green, red) become
            // 0x00010203.
            palette_[i] = static_cast<std::uint32_t>(e[2]) | static_cast<std::uint32_t>(e[1]) << 8 |
                          static_cast<std::uint32_t>(e[0]) << 16;
        }
    }

    if (bitCount_ == 16) {
        if (compression_ == 3) {
            std::uint8_t masks[12];
            if (!readExactly(masks, 12))
                return false;
            position += 12;
            masks_[0] = static_cast<std::uint16_t>(u32(masks));
            masks_[1] = static_cast<std::uint16_t>(u32(masks + 4));
            masks_[2] = static_cast<std::uint16_t>(u32(masks + 8));
        } else {
            masks_[0] = 0x7C00;
            masks_[1] = 0x03E0;
            masks_[2] = 0x001F;
        }
    }

    if (compression_ != 0 || bitCount_ == 16 || (bitCount_ == 32 && !alphaWanted_)) {
        // The one conversion offered is dropping the fourth byte of uncompressed 32-bit pixels.
        // Compression values that passed the switch above are refused here.
        if (bitCount_ != 32 || compression_ != 0)
            return false;
        reader_ = RowReader::firstThreeOfFour;
    } else {
        reader_ = RowReader::plain;
    }
    fileRowSize_ = rowSize;
    rowBuffer_.resize(static_cast<std::size_t>(rowSize));

    // The pixel data starts at the file header's offset from the start of the file; never skip
    // backwards.
    if (dataOffset > position && !skipExactly(dataOffset - position)) {
        reader_ = RowReader::none;
        return false;
    }
    return true;
}

void BMPReader::readRow(std::uint8_t* row) {
    // Reached when readHeader was not called or returned false.
    if (reader_ == RowReader::none)
        throw IOException();
    if (!readExactly(rowBuffer_.data(), static_cast<std::uint32_t>(fileRowSize_)))
        throw UnexpectedEOFException();
    if (reader_ == RowReader::plain) {
        // Copies only the pixel bytes; the padding has been read with the row and stays in the
        // buffer, so the next read starts on a row boundary.
        std::memcpy(row, rowBuffer_.data(), rowBytes());
        return;
    }
    const std::uint8_t* in = rowBuffer_.data();
    // Keeps the file's channel order and leaves out each fourth byte.
    for (int x = 0; x < width_; ++x, in += 4, row += 3) {
        row[0] = in[0];
        row[1] = in[1];
        row[2] = in[2];
    }
}
