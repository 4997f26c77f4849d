// Base of the EMF and WMF readers. A reader interprets every record of a metafile in its
// constructor, following only the mapping state and the records that draw; it renders nothing.
// When the metafile does nothing but draw one bitmap with a plain source copy, extractBitmap writes
// that bitmap as a BMP file and sets the rectangle of it that the metafile shows.
//
// Bad input: record sizes and every read are checked against the record and the metafile; a
// malformed metafile throws InvalidMetafileException, a truncated one UnexpectedEOFException.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/errors/Exception.h"
#include "engine/metafile/MetafileContext.h"
#include "engine/streams/StreamDecorators.h"
#include "engine/streams/TempFile.h"

TRM_DECLARE_EXCEPTION(InvalidMetafileException, IOException, u"Invalid metafile");

// One record that draws a bitmap.
struct MetafileBitmapRecord {
    MetafileContext context;         // drawing state when the record was met
    std::uint32_t rasterOperation = 0;
    std::int32_t bitsOffset = 0;     // bits counted from the bitmap information; 0 when not given
    std::int32_t position = 0;       // stream position of the bitmap information
    std::int32_t limit = 0;          // end of the record: the bitmap must lie before it
    bool paletteIndices = false;     // the colour table holds indices into a logical palette
    QVIntRectangle source;
    QVIntRectangle destination;
    bool drawnOver = false;
};

class MetafileReader {
public:
    static constexpr std::uint32_t kSourceCopy = 0x00CC0020;

    virtual ~MetafileReader() = default;
    MetafileReader(const MetafileReader&) = delete;
    MetafileReader& operator=(const MetafileReader&) = delete;

    // True when the bitmap was written to getBitmapFile(). Never throws.
    virtual bool extractBitmap() = 0;
    virtual bool usesWorldTransform() const { return false; }

    // The part of the extracted bitmap that the metafile shows.
    const QVIntRectangle& getResultRectangle() const { return result_; }
    const TempFilePtr& getBitmapFile() const { return bitmapFile_; }

    // 1: the drawn rectangle fills the outer one (within the tolerance); 2: it is larger and needs
    // cutting; 0: neither.
    static int compareRectangles(const QVIntRectangle& outer, const QVIntRectangle& drawn, int tolerance);
    // The part of `source` that lies inside `outer` when `source` is drawn at `drawn`. Counts from 0.
    static QVIntRectangle cutToOuter(const QVIntRectangle& source, const QVIntRectangle& outer, const QVIntRectangle& drawn);

protected:
    // Notes the stream position as the metafile's start and pushes the initial drawing state.
    explicit MetafileReader(InputStream& stream);

    std::int64_t position() { return stream_.tell(); }
    bool atEnd() { return position() >= std::int64_t(start_) + totalSize_; }
    // Starts a record of `size` bytes at the current position; it must lie inside the metafile.
    void beginRecord(std::int64_t size, std::int64_t alreadyRead);
    // Moves to the end of the current record.
    void endRecord();
    std::int64_t recordRemaining() const { return recordRemaining_; }
    void readBytes(void* buffer, std::uint32_t count);
    // Reads outside any record (record headers).
    std::uint16_t rawU16();
    std::uint32_t rawU32();
    std::uint16_t readU16();
    std::int16_t readI16() { return static_cast<std::int16_t>(readU16()); }
    std::uint32_t readU32();
    std::int32_t readI32() { return static_cast<std::int32_t>(readU32()); }

    MetafileContext& state() { return states_.back(); }
    void saveState();
    void restoreState();
    void addBitmapRecord(const MetafileBitmapRecord& record);
    void markDrawnOver();
    // Writes the last bitmap record's bitmap as a BMP file. False on any failure.
    bool writeBitmapFile();
    // The result rectangle (set to the source first) becomes what the outer rectangle shows of the
    // bitmap drawn at `drawn`: kept when the drawing fills it, cut when larger; then the bitmap is
    // written. False when the drawing does not fill the outer rectangle or writing fails.
    bool writeShownBitmap(const QVIntRectangle& outer, const QVIntRectangle& drawn);

    std::int32_t start_ = 0;
    QVIntRectangle result_;
    TempFilePtr bitmapFile_;
    NoEOFInputStream stream_;
    std::vector<MetafileContext> states_;
    std::vector<MetafileBitmapRecord> bitmaps_;
    std::int32_t totalSize_ = 0;

private:
    std::int64_t recordEnd_ = 0;
    std::int64_t recordRemaining_ = 0;
};

// Rectangle of origin and size, or throws InvalidMetafileException when it leaves 32 bits.
QVIntRectangle metafileRectangle(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height);
// Moves the rectangle to the origin keeping its size, or gives it the size keeping its origin;
// throws as metafileRectangle.
void setRectangleOrigin(QVIntRectangle& r, std::int32_t x, std::int32_t y);
void setRectangleExtent(QVIntRectangle& r, std::int32_t width, std::int32_t height);
