/*
 * Walks the records of an enhanced metafile once, during construction, and remembers the bitmaps
 * it draws together with the window and viewport mapping in force at each. Drawing records that
 * follow a bitmap mark it as covered. Extraction comes afterwards and looks only at the last
 * bitmap: it must be a plain copy that nothing has covered, and its destination is mapped to
 * device units. That rectangle is compared with the bounds from the header, and the base class
 * then cuts the source rectangle if needed and writes the bitmap to a file.
 */
#include "engine/metafile/EMFReader.h"

#include <limits>

namespace {

enum : std::uint32_t {
    kSetWindowExt = 9,
    kSetWindowOrg = 10,
    kSetViewportExt = 11,
    kSetViewportOrg = 12,
    kSetMapMode = 17,
    kScaleViewportExt = 31,
    kScaleWindowExt = 32,
    kSaveDC = 33,
    kRestoreDC = 34,
    kSetWorldTransform = 35,
    kModifyWorldTransform = 36,
    kComment = 70,
    kStretchDIBits = 81,
};

constexpr std::uint32_t kEmfPlusIdentifier = 0x2B464D45; // "EMF+"
constexpr std::int64_t kHeaderSize = 88;

// Records that put anything on the page: lines, curves, shapes, fills, regions, text, pixel
// transfers and blends, escapes that draw. Any of them after the bitmap may cover it.
bool isDrawingRecord(std::uint32_t type) {
    switch (type) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: // poly-beziers, polygons, polylines
    case 15:                                                 // set pixel
    case 41: case 42: case 43: case 44: case 45: case 46: case 47: // arcs, ellipse, rectangles, chord, pie
    case 53: case 54: case 55: case 56:                      // flood fill, line to, arc to, poly draw
    case 62: case 63: case 64:                               // fill, stroke and fill, stroke path
    case 71: case 72: case 73: case 74:                      // fill, frame, invert, paint region
    case 76: case 77: case 78: case 79: case 80:             // bit, stretch, mask, parallelogram blt; DIB to device
    case 83: case 84:                                        // text out
    case 85: case 86: case 87: case 88: case 89: case 90: case 91: case 92: // 16-bit poly records
    case 96: case 97:                                        // poly text out
    case 102: case 103: case 105:                            // OpenGL records, draw escape
    case 108:                                                // small text out
    case 114: case 116:                                      // alpha blend, transparent blt
    case 118:                                                // gradient fill
        return true;
    default:
        return false;
    }
}

// Multiplies before dividing, in 128 bits, so that only the final quotient is truncated: 1000
// scaled by 2/3 gives 666. The caller must rule out a zero denominator; a result outside 32 bits
// rejects the metafile.
std::int32_t scaled(std::int64_t extent, std::int32_t numerator, std::int32_t denominator) {
    const __int128 v = __int128(extent) * numerator / denominator;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw InvalidMetafileException();
    return static_cast<std::int32_t>(v);
}

// Maps one coordinate linearly from window to viewport. With a window starting at 100 and 200
// wide, and a viewport starting at 0 and 400 wide, 150 becomes 0 + 50 * 400 / 200 = 100. On false,
// `out` is left as it was.
bool mapCoordinate(std::int64_t c, std::int64_t windowStart, std::int64_t windowSize, std::int64_t viewportStart,
                   std::int64_t viewportSize, std::int32_t& out) {
    if (windowSize == 0)
        return false;
    const __int128 v = viewportStart + __int128(c - windowStart) * viewportSize / windowSize;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

} // namespace

EMFReader::EMFReader(InputStream& stream) : MetafileReader(stream) {
    // beginRecord checks against the total size, which is itself a field of the header record, so
    // the widest limit stands in until that field has been read.
    totalSize_ = std::numeric_limits<std::int32_t>::max();
    // The type and size come before beginRecord, so they are read raw; the 8 passed below accounts
    // for them.
    rawU32(); // type
    const std::uint32_t headerRecordSize = rawU32();
    if (headerRecordSize < kHeaderSize || headerRecordSize > std::uint32_t(std::numeric_limits<std::int32_t>::max()))
        throw InvalidMetafileException(new StringErrorDetail(u"header record size out of range"));
    beginRecord(headerRecordSize, 8);
    bounds_.left = readI32();
    bounds_.top = readI32();
    bounds_.right = readI32();
    bounds_.bottom = readI32();
    for (int i = 0; i < 4; ++i) // frame
        readI32();
    readU32(); // signature
    readU32(); // version
    const std::uint32_t totalBytes = readU32();
    // The total includes the header record, so it cannot be smaller. The upper bound keeps the
    // cast below within range.
    if (totalBytes < headerRecordSize || totalBytes > std::uint32_t(std::numeric_limits<std::int32_t>::max()))
        throw InvalidMetafileException(new StringErrorDetail(u"total size out of range"));
    totalSize_ = static_cast<std::int32_t>(totalBytes);
    // Record count, handles, reserved, description length and offset, palette entries,
    // device size, millimetre size.
    for (int i = 0; i < 9; ++i)
        readU32();
    // The fields read so far add up to 88 bytes, the minimum size accepted above; a longer header
    // is skipped to its end here.
    endRecord();
    readRecords();
}

void EMFReader::readRecords() {
    // The header was record 1, so counting starts at 2. An EMF+ comment is looked for only in
    // record 2, and once one is found, reading stops at record 3 because extraction will refuse
    // the metafile anyway.
    for (int number = 2; !atEnd(); ++number) {
        if (number >= 3 && (emfPlusOnly_ || emfPlusDual_))
            return;
        const std::int64_t recordStart = position();
        const std::uint32_t type = rawU32();
        const std::uint32_t size = rawU32();
        // A size below 8 is refused here, so each pass of the loop moves forward in the stream.
        beginRecord(size, 8);
        // Saving and restoring change which state is current, so the reference is taken again for
        // each record.
        MetafileContext& s = state();
        switch (type) {
        case kSetWindowExt: {
            const std::int32_t x = readI32(), y = readI32();
            setRectangleExtent(s.window, x, y);
            // Setting an extent keeps the origin and setting an origin keeps the extent, so the
            // two records may come in either order.
            s.windowExtentSet = true;
            break;
        }
        case kSetWindowOrg: {
            const std::int32_t x = readI32(), y = readI32();
            setRectangleOrigin(s.window, x, y);
            break;
        }
        case kSetViewportExt: {
            const std::int32_t x = readI32(), y = readI32();
            setRectangleExtent(s.viewport, x, y);
            break;
        }
        case kSetViewportOrg: {
            const std::int32_t x = readI32(), y = readI32();
            setRectangleOrigin(s.viewport, x, y);
            break;
        }
        case kSetMapMode:
            // Stored without a check; toDevice refuses the modes it cannot map.
            s.mappingMode = readI32();
            break;
        case kScaleViewportExt:
        case kScaleWindowExt: {
            const std::int32_t xNum = readI32(), xDen = readI32(), yNum = readI32(), yDen = readI32();
            // A zero denominator makes the drawing system reject the record.
            if (xDen == 0 || yDen == 0)
                break;
            // Both record types have the same layout and differ only in the rectangle they scale.
            // The origin stays in place.
            QVIntRectangle& r = type == kScaleViewportExt ? s.viewport : s.window;
            setRectangleExtent(r, scaled(r.width(), xNum, xDen), scaled(r.height(), yNum, yDen));
            break;
        }
        case kSaveDC:
            saveState();
            break;
        case kRestoreDC:
            restoreState();
            break;
        case kSetWorldTransform:
        case kModifyWorldTransform:
            // The matrix is not read. The flag alone makes extractBitmap refuse, even if the
            // transform comes after the bitmap.
            worldTransform_ = true;
            break;
        case kComment:
            if (number == 2)
                readComment();
            break;
        case kStretchDIBits:
            readStretchDIBits(recordStart);
            break;
        default:
            // Other records are passed over; endRecord skips whatever they contain.
            if (isDrawingRecord(type))
                markDrawnOver();
            break;
        }
        endRecord();
    }
}

// Sets at most one of the two EMF+ flags. A comment with another identifier leaves both clear, and
// reading goes on as for an ordinary metafile.
void EMFReader::readComment() {
    readU32(); // data size
    if (readU32() != kEmfPlusIdentifier)
        return;
    const std::uint16_t plusType = readU16();
    const std::uint16_t flags = readU16();
    for (int i = 0; i < 6; ++i) // size, data size, version, EMF+ flags, logical resolution
        readU32();
    // Only a header record of type 0x4001 with the lowest flag bit set counts as dual, meaning
    // that plain EMF records accompany the EMF+ ones.
    if (plusType == 0x4001 && (flags & 1) != 0)
        emfPlusDual_ = true;
    else
        emfPlusOnly_ = true;
}

// Turns the record into a bitmap candidate. The offsets in it count from the start of the record,
// which is why the caller passes that position.
void EMFReader::readStretchDIBits(std::int64_t recordStart) {
    for (int i = 0; i < 4; ++i) // bounds
        readI32();
    const std::int32_t xDest = readI32(), yDest = readI32();
    const std::int32_t xSrc = readI32(), ySrc = readI32(), cxSrc = readI32(), cySrc = readI32();
    const std::uint32_t bmiOffset = readU32(), bmiSize = readU32();
    const std::uint32_t bitsOffset = readU32(), bitsSize = readU32();
    const std::uint32_t usage = readU32();
    const std::uint32_t rop = readU32();
    const std::int32_t cxDest = readI32(), cyDest = readI32();

    // Bytes consumed plus bytes left give back the full record size. The fixed part ends at byte
    // 80, so a bitmap header offset below 80 would point into the fields just read.
    const std::int64_t recordSize = position() - recordStart + recordRemaining();
    // Without a bitmap the record fills the destination by its raster operation alone.
    if (bmiSize == 0 || bmiOffset < 80 || std::int64_t(bmiOffset) + bmiSize > recordSize ||
        std::int64_t(bitsOffset) + bitsSize > recordSize) {
        markDrawnOver();
        return;
    }
    MetafileBitmapRecord record;
    record.rasterOperation = rop;
    record.source = metafileRectangle(xSrc, ySrc, cxSrc, cySrc);
    record.destination = metafileRectangle(xDest, yDest, cxDest, cyDest);
    record.position = static_cast<std::int32_t>(recordStart + bmiOffset);
    // Rebased to the bitmap header: with the header at 80 and the bits at 120 this becomes 40.
    // Zero is kept to mean that the bits directly follow the colour table.
    record.bitsOffset = bitsOffset != 0 ? static_cast<std::int32_t>(std::int64_t(bitsOffset) - bmiOffset) : 0;
    // The bits cannot start inside the 40-byte bitmap header. A bitmap dropped here still painted
    // something, so the one before it counts as covered.
    if (bitsOffset != 0 && bitsOffset < bmiOffset + 40) {
        markDrawnOver();
        return;
    }
    record.limit = static_cast<std::int32_t>(recordStart + recordSize);
    // Usage 1 means that the colour table holds indices into the logical palette instead of
    // colours.
    record.paletteIndices = usage == 1;
    // Attaches the current mapping and makes this the last bitmap, the only one that later drawing
    // marks and that extraction considers.
    addBitmapRecord(record);
}

bool EMFReader::toDevice(const MetafileBitmapRecord& record, QVIntRectangle& device) {
    const MetafileContext& c = record.context;
    const QVIntRectangle& d = record.destination;
    switch (c.mappingMode) {
    // Mode 1 maps one unit to one pixel, so only the origins matter: a left edge of 10 with the
    // viewport at 5 and the window at 2 lands on 13. A result outside 32 bits becomes a plain
    // false here instead of an exception.
    case 1: {
        const std::int64_t dx = std::int64_t(c.viewport.left) - c.window.left;
        const std::int64_t dy = std::int64_t(c.viewport.top) - c.window.top;
        try {
            device = metafileRectangle(d.left + dx, d.top + dy, d.width(), d.height());
        } catch (const InvalidMetafileException&) {
            return false;
        }
        return true;
    }
    case 7:
    case 8: {
        const QVIntRectangle& w = c.window;
        const QVIntRectangle& v = c.viewport;
        // Each edge is mapped by itself, so a negative extent can swap left with right or top with
        // bottom. If a later edge fails, `device` is already partly written, so callers must not
        // use it after false.
        return mapCoordinate(d.left, w.left, w.width(), v.left, v.width(), device.left) &&
               mapCoordinate(d.right, w.left, w.width(), v.left, v.width(), device.right) &&
               mapCoordinate(d.top, w.top, w.height(), v.top, v.height(), device.top) &&
               mapCoordinate(d.bottom, w.top, w.height(), v.top, v.height(), device.bottom);
    }
    default:
        return false;
    }
}

bool EMFReader::extractBitmap() {
    if (emfPlusOnly_ || emfPlusDual_ || worldTransform_ || bitmaps_.empty())
        return false;
    const MetafileBitmapRecord& record = bitmaps_.back();
    if (record.rasterOperation != kSourceCopy || record.drawnOver)
        return false;
    // Must be set before writeShownBitmap, which cuts this rectangle down when the bitmap reaches
    // beyond the bounds.
    result_ = record.source;
    QVIntRectangle device;
    if (!toDevice(record, device))
        return false;
    if (!device.isNormal() || !bounds_.isNormal() || !result_.isNormal())
        return false;
    return writeShownBitmap(bounds_, device);
}
