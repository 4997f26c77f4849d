/*
 * Supplies what the metafile readers share: reading confined to a record, a stack of mapping
 * states, and a list of the bitmaps drawn. A reader takes a record's leading fields raw, opens the
 * record with its size, reads the fields through the checked calls and closes it, which skips the
 * rest. Once all records are read, the last bitmap is compared with the picture's bounds, its
 * source rectangle is cut if necessary, and its bytes are copied behind a new BMP file header.
 */
#include "engine/metafile/MetafileReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/streams/FileStreams.h"

namespace {

// Saved states beyond this many mean a hostile file, not a drawing.
constexpr std::size_t kMaxSavedStates = 4096;

std::int32_t toInt32(double value) {
    // Clamped before the cast, because converting an out-of-range double to an integer is
    // undefined.
    const double clamped = std::clamp(std::round(value), double(std::numeric_limits<std::int32_t>::min()),
                                      double(std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(clamped);
}

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

// The edges are summed in 64 bits and then checked, so x = 2147483647 with width 1 throws instead
// of wrapping. Negative widths and heights are accepted as long as the edges fit.
QVIntRectangle metafileRectangle(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
    const std::int64_t right = x + width;
    const std::int64_t bottom = y + height;
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    for (std::int64_t v : {x, y, right, bottom})
        if (v < lo || v > hi)
            throw InvalidMetafileException();
    return QVIntRectangle(std::int32_t(x), std::int32_t(y), std::int32_t(right), std::int32_t(bottom));
}

void setRectangleOrigin(QVIntRectangle& r, std::int32_t x, std::int32_t y) {
    r = metafileRectangle(x, y, r.width(), r.height());
}

void setRectangleExtent(QVIntRectangle& r, std::int32_t width, std::int32_t height) {
    r = metafileRectangle(r.left, r.top, width, height);
}

MetafileReader::MetafileReader(InputStream& stream) : stream_(&stream) {
    // Record limits are measured from here, so a metafile may begin anywhere in its stream.
    start_ = static_cast<std::int32_t>(stream.tell());
    // The stack starts with one state and restoreState never removes the last, so there is always
    // a current one.
    states_.emplace_back();
}

// `size` covers the whole record, including the `alreadyRead` bytes before the current position.
// At position 108 with 8 bytes read and a size of 20, the record spans 100 to 120 and 12 bytes
// remain.
void MetafileReader::beginRecord(std::int64_t size, std::int64_t alreadyRead) {
    const std::int64_t recordStart = position() - alreadyRead;
    if (size < alreadyRead || recordStart + size > std::int64_t(start_) + totalSize_)
        throw InvalidMetafileException(new StringErrorDetail(u"record size out of range"));
    recordEnd_ = recordStart + size;
    recordRemaining_ = size - alreadyRead;
}

void MetafileReader::endRecord() {
    if (recordRemaining_ > 0)
        stream_.seek(static_cast<std::int32_t>(recordEnd_), 0);
    // With nothing remaining, a checked read outside an open record throws.
    recordRemaining_ = 0;
}

// The count is checked before the stream is touched, so a refused read leaves the position and the
// remaining count unchanged.
void MetafileReader::readBytes(void* buffer, std::uint32_t count) {
    if (count > recordRemaining_)
        throw InvalidMetafileException(new StringErrorDetail(u"read past the end of a record"));
    stream_.read(buffer, count);
    recordRemaining_ -= count;
}

// Raw reads bypass the record accounting and are for fields that precede beginRecord; inside an
// open record they would leave the remaining count too high.
std::uint16_t MetafileReader::rawU16() {
    std::uint8_t b[2];
    stream_.read(b, 2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t MetafileReader::rawU32() {
    std::uint8_t b[4];
    stream_.read(b, 4);
    return le32(b);
}

std::uint16_t MetafileReader::readU16() {
    std::uint8_t b[2];
    readBytes(b, 2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t MetafileReader::readU32() {
    std::uint8_t b[4];
    readBytes(b, 4);
    return le32(b);
}

void MetafileReader::saveState() {
    if (states_.size() >= kMaxSavedStates)
        throw InvalidMetafileException(new StringErrorDetail(u"too many saved states"));
    states_.push_back(states_.back());
}

void MetafileReader::restoreState() {
    // Restoring more often than saving fails in the drawing system too; the state stays.
    if (states_.size() > 1)
        states_.pop_back();
}

void MetafileReader::addBitmapRecord(const MetafileBitmapRecord& record) {
    bitmaps_.push_back(record);
    // Copied now, because later records may change the mapping, which must not move a bitmap
    // already drawn.
    bitmaps_.back().context = state();
}

void MetafileReader::markDrawnOver() {
    // Drawing that comes before the first bitmap has nothing to cover and is not recorded.
    if (!bitmaps_.empty())
        bitmaps_.back().drawnOver = true;
}

// Returns 1 when the rectangles match closely enough, 2 when the drawn one must be cut, and 0
// otherwise. Against an outer 100 by 100 at the origin, a drawn 98 by 97 gives 1, 101 by 101 also
// gives 1, and 200 by 150 gives 2. A drawn 90 by 100 misses by more than a tolerance of 4 and
// gives 0, as does one larger in a single direction.
int MetafileReader::compareRectangles(const QVIntRectangle& outer, const QVIntRectangle& drawn, int tolerance) {
    const std::int64_t dw = outer.width() - drawn.width();
    const std::int64_t dh = outer.height() - drawn.height();
    const bool inside = drawn.left >= outer.left && drawn.top >= outer.top;
    if (dw >= 0 && dw <= tolerance && dh >= 0 && dh <= tolerance && inside)
        return 1;
    if (dw < 0 && dh < 0 && inside)
        return (dw == -1 && dh == -1) ? 1 : 2;
    return 0;
}

// Works out what fraction of the drawn rectangle lies beyond each outer edge and takes the same
// fraction off the source. If 0 to 200 is drawn and 0 to 100 shown, the right fraction is 0.5, so
// a source 400 wide is cut to 0 to 200. The drawn width and height are divisors and must not be
// zero.
QVIntRectangle MetafileReader::cutToOuter(const QVIntRectangle& source, const QVIntRectangle& outer,
                                          const QVIntRectangle& drawn) {
    const double w = double(drawn.width());
    const double h = double(drawn.height());
    const double left = (double(outer.left) - drawn.left) / w;
    const double top = (double(outer.top) - drawn.top) / h;
    const double right = (double(drawn.right) - outer.right) / w;
    const double bottom = (double(drawn.bottom) - outer.bottom) / h;
    const double sw = double(source.width());
    const double sh = double(source.height());
    return QVIntRectangle(toInt32(sw * left), toInt32(sh * top), toInt32((1 - right) * sw), toInt32((1 - bottom) * sh));
}

// `result_` must already hold the source rectangle; only outcome 2 changes it.
bool MetafileReader::writeShownBitmap(const QVIntRectangle& outer, const QVIntRectangle& drawn) {
    switch (compareRectangles(outer, drawn, 4)) {
    case 0: return false;
    case 2: result_ = cutToOuter(result_, outer, drawn); break;
    default: break;
    }
    return writeBitmapFile();
}

// Copies the last bitmap record into a temporary BMP file. There must be at least one such record.
// Exceptions from seeking, reading or writing end as false.
bool MetafileReader::writeBitmapFile() {
    try {
        const MetafileBitmapRecord& record = bitmaps_.back();
        const std::int64_t available = std::int64_t(record.limit) - record.position;
        if (available < 40)
            return false;
        // Seeks and reads go straight to the stream here, since the bitmap's own limit replaces
        // the record accounting.
        stream_.seek(record.position, 0);
        std::uint8_t header[40];
        stream_.read(header, sizeof header);
        const std::uint32_t headerSize = le32(header);
        const std::int32_t width = static_cast<std::int32_t>(le32(header + 4));
        const std::int32_t height = static_cast<std::int32_t>(le32(header + 8));
        const unsigned bitCount = header[14] | header[15] << 8;
        const std::uint32_t compression = le32(header + 16);
        const std::uint32_t imageSize = le32(header + 20);
        const std::uint32_t coloursUsed = le32(header + 32);
        // A core header has another layout; the 40 bytes read above would be misread.
        if (headerSize < 40 || width <= 0 || height == 0)
            return false;
        // Colours given as indices into a logical palette cannot be written as a plain BMP.
        if (record.paletteIndices && bitCount <= 8)
            return false;

        std::int64_t paletteBytes = 0;
        // Colour table entries take 4 bytes: two of them make 8 at 1 bit, and a full table is 4 <<
        // 4 = 64 bytes at 4 bits or 4 << 8 = 1024 at 8 bits. A non-zero count in the header
        // replaces the full size for 4 and 8 bits.
        switch (bitCount) {
        case 1: paletteBytes = 8; break;
        case 4:
        case 8: paletteBytes = coloursUsed != 0 ? 4 * std::int64_t(coloursUsed) : 4 << bitCount; break;
        case 16:
        case 32:
            if (compression != 0 && compression != 3)
                return false;
            paletteBytes = 4 * std::int64_t(coloursUsed);
            // The three channel masks follow a plain 40-byte header.
            if (compression == 3 && headerSize == 40)
                paletteBytes += 12;
            break;
        case 24: paletteBytes = 4 * std::int64_t(coloursUsed); break;
        default: return false;
        }

        std::int64_t imageBytes = imageSize;
        // An uncompressed bitmap may give its image size as zero, so the size is worked out from
        // the dimensions.
        if (compression == 0 && imageSize == 0) {
            std::int64_t rowBytes = 0;
            switch (bitCount) {
            case 1: rowBytes = (std::int64_t(width) + 7) / 8; break;
            case 4: rowBytes = (std::int64_t(width) + 1) / 2; break;
            case 16: rowBytes = 2 * std::int64_t(width); break;
            default: rowBytes = bitCount / 8 * std::int64_t(width); break;
            }
            // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits need 15 bytes and take
            // 16.
            rowBytes = (rowBytes + 3) / 4 * 4;
            // A negative height marks a top-down bitmap. Widening first matters because the lowest
            // 32-bit value has no positive counterpart.
            const std::int64_t rows = std::abs(std::int64_t(height));
            // Bounding both factors first keeps the product below from overflowing.
            if (rows > available || rowBytes > available)
                return false;
            imageBytes = rowBytes * rows;
        }

        const std::int64_t infoBytes = headerSize + paletteBytes;
        // File offsets include the 14-byte file header: a 40-byte bitmap header without a colour
        // table puts the bits at 54. A recorded offset of 60 moves them to 74, and the gap is
        // copied too.
        std::int64_t dataOffset = 14 + infoBytes;
        if (record.bitsOffset != 0) {
            // Bits inside the header or colour table would be misread.
            if (record.bitsOffset < infoBytes)
                return false;
            dataOffset = 14 + std::int64_t(record.bitsOffset);
        }
        // Everything up to the end of the bits, which must lie inside the record.
        const std::int64_t copyBytes = dataOffset - 14 + imageBytes;
        if (copyBytes > available)
            return false;

        std::uint8_t fileHeader[14] = {'B', 'M'};
        // The whole file size goes at byte 2 and the offset of the bits at byte 10; the bytes
        // between stay zero.
        put32(fileHeader + 2, static_cast<std::uint32_t>(imageBytes + dataOffset));
        put32(fileHeader + 10, static_cast<std::uint32_t>(dataOffset));

        auto file = std::make_shared<TempFile>();
        {
            FileOutputStream out(file->getPath());
            out.write(fileHeader, sizeof fileHeader);
            // Reading the header moved the stream on by 40 bytes, and the copy has to include
            // them.
            stream_.seek(record.position, 0);
            if (copyStreamLimited(stream_, out, static_cast<std::uint32_t>(copyBytes)) != copyBytes)
                return false;
            out.close();
        }
        // Published only after a full copy and a successful close, so a failed attempt never
        // replaces the stored file.
        bitmapFile_ = std::move(file);
        return true;
    } catch (...) {
        return false;
    }
}
