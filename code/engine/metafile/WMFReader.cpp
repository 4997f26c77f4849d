/*
 * Walks the records of a Windows metafile once, during construction, and later judges whether its
 * last bitmap can stand for the whole picture. The constructor works out the total size and calls
 * readRecords, which keeps the window in the current drawing state and collects bitmap records in
 * bitmaps_. A record that cannot be followed empties that list and stops the walk. extractBitmap
 * then works on what is left, passing the window and the last destination to the base class for
 * cutting and writing.
 */
#include "engine/metafile/WMFReader.h"

#include <limits>

namespace {

constexpr std::uint32_t kPlaceableMagic = 0x9AC6CDD7;

enum : std::uint16_t {
    kEndOfFile = 0x0000,
    kSaveDC = 0x001E,
    kRestoreDC = 0x0127,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kOffsetWindowOrg = 0x020F,
    kOffsetViewportOrg = 0x0211,
    kScaleWindowExt = 0x0410,
    kDIBStretchBlt = 0x0B41,
    kStretchDIB = 0x0F43,
};

// Records after which the reader cannot tell what the page shows.
bool endsReading(std::uint16_t function, bool windowExtentSet) {
    switch (function) {
    case 0x0940: case 0x020E: case 0x0412: case 0x0922: case 0x0B23: case 0x0D33:
        return true;
    // Mapping changes that the reader does not follow.
    case kOffsetWindowOrg: case kOffsetViewportOrg: case kScaleWindowExt:
        return true;
    // Without a window extent these end the reading. Once it is set, all but 0x0214 go on to
    // isDrawingRecord and count as drawing over an earlier bitmap; 0x0214 is skipped.
    case 0x0538: case 0x0418: case 0x0324: case 0x0213: case 0x0214: case 0x0325: case 0x041F: case 0x0419:
    case 0x041B: case 0x0521: case 0x081A: case 0x061D: case 0x0548: case 0x061C: case 0x0817: case 0x0830:
    case 0x0A32:
        return !windowExtentSet;
    default:
        return false;
    }
}

bool isDrawingRecord(std::uint16_t function) {
    switch (function) {
    case 0x012A: case 0x012B: case 0x0213: case 0x0228: case 0x0324: case 0x0325: case 0x0418: case 0x0419:
    case 0x041B: case 0x041F: case 0x0429: case 0x0521: case 0x0538: case 0x0548: case 0x061C: case 0x061D:
    case 0x0817: case 0x081A: case 0x0830: case 0x0922: case 0x0940: case 0x0A32: case 0x0B23: case 0x0B41:
    case 0x0D33: case 0x0F43:
        return true;
    default:
        return false;
    }
}

} // namespace

WMFReader::WMFReader(InputStream& stream) : MetafileReader(stream) {
    std::uint8_t head[22];
    stream_.read(head, sizeof head);
    // The top byte is widened to unsigned before the shift, since 0x9A << 24 does not fit a signed
    // int.
    const std::uint32_t magic = head[0] | head[1] << 8 | head[2] << 16 | std::uint32_t(head[3]) << 24;
    placeable_ = magic == kPlaceableMagic;
    if (!placeable_)
        stream_.seek(start_, 0);
    for (int i = 0; i < 3; ++i) // type, header size, version
        rawU16();
    const std::uint32_t sizeWords = rawU32();
    rawU16(); // objects
    rawU32(); // largest record
    rawU16(); // parameters
    // The size field counts 16-bit words and leaves out the 22 bytes of the placeable header. A
    // metafile of only a header and an end record has 12 words: 24 bytes, or 46 with the placeable
    // header.
    const std::int64_t total = (placeable_ ? 22 : 0) + 2 * std::int64_t(sizeWords);
    if (total < position() - start_ || total > std::numeric_limits<std::int32_t>::max())
        throw InvalidMetafileException(new StringErrorDetail(u"total size out of range"));
    totalSize_ = static_cast<std::int32_t>(total);
    readRecords();
}

void WMFReader::readRecords() {
    while (!atEnd()) {
        const std::uint32_t sizeWords = rawU32();
        const std::uint16_t function = rawU16();
        // The record began 6 bytes back, at its size field. This is a stream position, not a
        // length.
        const std::int64_t recordEnd = position() - 6 + 2 * std::int64_t(sizeWords);
        beginRecord(2 * std::int64_t(sizeWords), 6);
        if (function == kEndOfFile)
            return;
        if (endsReading(function, state().windowExtentSet)) {
            bitmaps_.clear();
            return;
        }
        MetafileContext& s = state();
        switch (function) {
        case kSaveDC:
            saveState();
            break;
        case kRestoreDC:
            restoreState();
            break;
        case kSetWindowOrg: {
            // The file holds y before x, and the declarators run from left to right, so their
            // order must stay.
            const std::int16_t y = readI16(), x = readI16();
            setRectangleOrigin(s.window, x, y);
            break;
        }
        case kSetWindowExt: {
            const std::int16_t y = readI16(), x = readI16();
            setRectangleExtent(s.window, x, y);
            s.windowExtentSet = true;
            break;
        }
        case kSetViewportOrg: {
            const std::int16_t y = readI16(), x = readI16();
            // Only the origin (0, 0) is followed. With another one the bitmap list is dropped, so
            // extractBitmap returns false.
            if (x != 0 || y != 0) {
                bitmaps_.clear();
                return;
            }
            s.viewport.left = s.viewport.top = 0;
            break;
        }
        // 0x0B41 >> 8 is 11, so a record of up to 14 words counts as the short form.
        case kDIBStretchBlt:
            // The short form carries no bitmap and fills by the raster operation alone.
            if (sizeWords > (kDIBStretchBlt >> 8) + 3u)
                readBitmapRecord(false, recordEnd);
            else
                markDrawnOver();
            break;
        case kStretchDIB:
            readBitmapRecord(true, recordEnd);
            break;
        default:
            if (isDrawingRecord(function))
                markDrawnOver();
            break;
        }
        // Skips what the case above left unread, so the next size field is read from the right
        // place.
        endRecord();
    }
}

void WMFReader::readBitmapRecord(bool withColourUsage, std::int64_t recordEnd) {
    MetafileBitmapRecord record;
    record.rasterOperation = readU32();
    if (withColourUsage)
        record.paletteIndices = readU16() == 1;
    // Heights come before widths and y before x. A negative extent is kept as right < left,
    // because extractBitmap needs the sign.
    const std::int16_t srcHeight = readI16(), srcWidth = readI16(), ySrc = readI16(), xSrc = readI16();
    const std::int16_t destHeight = readI16(), destWidth = readI16(), yDest = readI16(), xDest = readI16();
    record.source = metafileRectangle(xSrc, ySrc, srcWidth, srcHeight);
    record.destination = metafileRectangle(xDest, yDest, destWidth, destHeight);
    record.position = static_cast<std::int32_t>(position());
    record.limit = static_cast<std::int32_t>(recordEnd);
    addBitmapRecord(record);
}

bool WMFReader::extractBitmap() {
    if (bitmaps_.empty())
        return false;
    const MetafileBitmapRecord& record = bitmaps_.back();
    if (record.rasterOperation != kSourceCopy || record.drawnOver || !record.context.windowExtentSet)
        return false;
    // A negative extent on one side only mirrors the bitmap, which a plain picture cannot show.
    const QVIntRectangle& window = record.context.window;
    // The signs must be compared before normalize() removes them. A window and a destination that
    // both run from 40 to 0 pass and become 0 to 40; a destination of width -40 in a window of
    // width 40 is refused.
    if (record.source.width() < 0 || record.source.height() < 0 ||
        (window.width() < 0) != (record.destination.width() < 0) ||
        (window.height() < 0) != (record.destination.height() < 0))
        return false;
    result_ = record.source;
    QVIntRectangle w = window;
    QVIntRectangle d = record.destination;
    w.normalize();
    d.normalize();
    return writeShownBitmap(w, d);
}
