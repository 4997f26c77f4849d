// Reads Windows bitmap files: core (12-byte) and 40-byte information headers, and longer ones
// whose extra fields say nothing unusual. Uncompressed 1-, 4-, 8-, 24- and 32-bit pictures are
// read; run-length encoded, 16-bit and bit-field 32-bit pictures are refused. Every size the
// header gives is checked before it is used.
#pragma once

#include <cstdint>
#include <vector>

class InputStream;

class BMPReader {
public:
    BMPReader(InputStream& stream, bool alphaWanted);
    virtual ~BMPReader();

    // False when the header is refused; the reader is then unusable.
    bool readHeader();
    // Reads the next file row into row (at least rowBytes() bytes): (effective bits x width + 7)
    // / 8 bytes of pixels. Throws UnexpectedEOFException when the file ends early.
    void readRow(std::uint8_t* row);

    int getWidth() const { return width_; }
    int getHeight() const { return height_ < 0 ? -height_ : height_; }
    bool isTopDown() const { return height_ < 0; }
    int getBitsPerPixel() const;
    int getPaletteSize() const { return static_cast<int>(palette_.size()); }
    // Entries red, green, blue, 0.
    const std::vector<std::uint32_t>& getPalette() const { return palette_; }
    std::uint32_t rowBytes() const;

private:
    enum class RowReader { none, plain, firstThreeOfFour };

    bool readExactly(void* buffer, std::uint32_t count);
    bool skipExactly(std::uint64_t count);

    InputStream& stream_;
    bool alphaWanted_;
    std::uint32_t headerSize_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::uint16_t planes_ = 0;
    std::uint16_t bitCount_ = 0;
    std::uint32_t compression_ = 0;
    std::uint32_t imageSize_ = 0;
    std::uint32_t coloursUsed_ = 0;
    std::vector<std::uint32_t> palette_;
    std::uint16_t masks_[3] = {0, 0, 0};
    std::vector<std::uint8_t> rowBuffer_;
    std::uint64_t fileRowSize_ = 0; // padded row in the file
    RowReader reader_ = RowReader::none;
};
