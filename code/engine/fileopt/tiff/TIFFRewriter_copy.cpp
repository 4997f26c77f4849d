// Setting up an output page from the input page and copying its image data.
#include "engine/fileopt/tiff/TIFFRewriter.h"

#include <algorithm>
#include <cstring>

#include <tiffio.h>

#include "engine/fileopt/tiff/TIFFRewriter_p.h"

namespace qvng {

namespace {

// Largest decoded tiled page held in memory.
constexpr std::uint64_t kMaxTiledImageBytes = std::uint64_t{1} << 30;
// Largest strip copied in one piece; larger strips go row by row. No real scanline comes near it,
// so a longer one is a damaged width.
constexpr tmsize_t kMaxBufferBytes = tmsize_t{64} << 20;

// The answer chooses how a tag is copied: flagged tags go through the fixed forms of
// copyFlaggedTag(), others through the form their field description gives.
bool isFlagged(std::uint32_t tag) {
    return std::find(tiffrw::kLibtiffFlaggedTags.begin(), tiffrw::kLibtiffFlaggedTags.end(), tag) !=
           tiffrw::kLibtiffFlaggedTags.end();
}

// libtiff hands out rationals as floating-point numbers, not as numerator and denominator, so they
// belong with the true floating types.
bool isFloatType(TIFFDataType type) {
    return type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT || type == TIFF_DOUBLE;
}

// Copies one of libtiff's flagged tags; TIFFGetField gives these in fixed forms of their own.
bool copyFlaggedTag(TIFF* in, TIFF* out, std::uint32_t tag) {
    // In each case a tag the input does not hold counts as copied, and false means that the output
    // refused the value. The variables must have exactly the type libtiff writes through the
    // pointer, because the compiler does not check the variable arguments of TIFFGetField.
    switch (tag) {
    case TIFFTAG_SUBFILETYPE: {
        std::uint32_t v = 0;
        return !TIFFGetField(in, tag, &v) || TIFFSetField(out, tag, v);
    }
    case TIFFTAG_XRESOLUTION:
    case TIFFTAG_YRESOLUTION:
    case TIFFTAG_XPOSITION:
    case TIFFTAG_YPOSITION: {
        float v = 0;
        return !TIFFGetField(in, tag, &v) || TIFFSetField(out, tag, static_cast<double>(v));
    }
    case TIFFTAG_SMINSAMPLEVALUE:
    case TIFFTAG_SMAXSAMPLEVALUE: {
        double v = 0;
        return !TIFFGetField(in, tag, &v) || TIFFSetField(out, tag, v);
    }
    case TIFFTAG_PAGENUMBER:
    case TIFFTAG_YCBCRSUBSAMPLING: {
        std::uint16_t a = 0, b = 0;
        return !TIFFGetField(in, tag, &a, &b) || TIFFSetField(out, tag, a, b);
    }
    // The array belongs to the input handle, and libtiff makes its own copy when the tag is set,
    // so nothing is freed here.
    case TIFFTAG_EXTRASAMPLES: {
        std::uint16_t count = 0;
        const std::uint16_t* values = nullptr;
        return !TIFFGetField(in, tag, &count, &values) || TIFFSetField(out, tag, count, values);
    }
    case TIFFTAG_REFERENCEBLACKWHITE: {
        const float* values = nullptr;
        return !TIFFGetField(in, tag, &values) || TIFFSetField(out, tag, values);
    }
    default: {
        // The remaining flagged tags of the copy tables are single 16-bit values.
        std::uint16_t v = 0;
        return !TIFFGetField(in, tag, &v) || TIFFSetField(out, tag, v);
    }
    }
}

// Copies a custom tag in the form libtiff's description of the field gives.
bool copyCustomTag(TIFF* in, TIFF* out, std::uint32_t tag) {
    const TIFFField* field = TIFFFindField(in, tag, TIFF_ANY);
    if (!field)
        return true;
    // An output that has no description of the tag could not store it, so the copy fails here
    // instead of going on without the tag.
    if (!TIFFFindField(out, tag, TIFF_ANY))
        return false;
    const TIFFDataType type = TIFFFieldDataType(field);
    const int readCount = TIFFFieldReadCount(field);
    // These tags travel as a count and a pointer. The count is 32 bits wide for TIFF_VARIABLE2 and
    // 16 bits otherwise; with the wrong width TIFFGetField would write past the variable or fill
    // only half of it.
    if (TIFFFieldPassCount(field)) {
        const void* data = nullptr;
        if (readCount == TIFF_VARIABLE2) {
            std::uint32_t count = 0;
            return !TIFFGetField(in, tag, &count, &data) || TIFFSetField(out, tag, count, data);
        }
        std::uint16_t count = 0;
        return !TIFFGetField(in, tag, &count, &data) || TIFFSetField(out, tag, static_cast<int>(count), data);
    }
    // DotRange has two values, yet libtiff hands them over as two separate 16-bit numbers and not
    // as an array, so it must be caught before the pointer case below.
    if (tag == TIFFTAG_DOTRANGE) {
        std::uint16_t a = 0, b = 0;
        return !TIFFGetField(in, tag, &a, &b) || TIFFSetField(out, tag, a, b);
    }
    // Strings and arrays of fixed length come back as a pointer to memory the input handle owns.
    if (type == TIFF_ASCII || readCount != 1) {
        const void* data = nullptr;
        return !TIFFGetField(in, tag, &data) || TIFFSetField(out, tag, data);
    }
    // What remains is a single value. Each case reads into a variable of the width libtiff stores,
    // then passes the narrow ones as int, the type to which variable arguments promote them.
    switch (type) {
    case TIFF_BYTE:
    case TIFF_UNDEFINED: {
        std::uint8_t v = 0;
        return !TIFFGetField(in, tag, &v) || TIFFSetField(out, tag, static_cast<int>(v));
    }
    case TIFF_SBYTE: {
        std::int8_t v = 0;
        return !TIFFGetField(in, tag, &v) || TIFFSetField(out, tag, static_cast<int>(v));
    }
    case TIFF_SHORT: {
        std::uint16_t v = 0;
        return !TIFFGetField(in, tag, &v) || TIFFSetField(out, tag, static_cast<int>(v));
    }
    case TIFF_SSHORT: {
        std::int16_t v = 0;
        return !TIFFGetField(in, tag, &v) || TIFFSetField(out, tag, static_cast<int>(v));
    }
    case TIFF_LONG:
    case TIFF_IFD: {
        std::uint32_t v = 0;
        return !TIFFGetField(in, tag, &v) || TIFFSetField(out, tag, v);
    }
    case TIFF_SLONG: {
        std::int32_t v = 0;
        return !TIFFGetField(in, tag, &v) || TIFFSetField(out, tag, v);
    }
    // Signed 64-bit values pass through the unsigned variable with their bits unchanged.
    case TIFF_LONG8:
    case TIFF_SLONG8:
    case TIFF_IFD8: {
        std::uint64_t v = 0;
        return !TIFFGetField(in, tag, &v) || TIFFSetField(out, tag, v);
    }
    default:
        break;
    }
    if (isFloatType(type)) {
        // Rationals are held as float or double depending on the field.
        if (type == TIFF_DOUBLE || TIFFFieldSetGetSize(field) == 8) {
            double v = 0;
            return !TIFFGetField(in, tag, &v) || TIFFSetField(out, tag, v);
        }
        float v = 0;
        return !TIFFGetField(in, tag, &v) || TIFFSetField(out, tag, static_cast<double>(v));
    }
    return true;
}

// Interleaves 8-bit sample planes into one contiguous line, or splits it back.
void interleave(const std::vector<const std::uint8_t*>& planes, std::uint8_t* line, std::uint32_t pixels) {
    const std::size_t samples = planes.size();
    for (std::uint32_t x = 0; x < pixels; ++x)
        for (std::size_t s = 0; s < samples; ++s)
            line[x * samples + s] = planes[s][x];
}

// Picks one sample out of each pixel: with 3 samples and sample 1, plane[2] comes from line[7].
void extractPlane(const std::uint8_t* line, std::uint8_t* plane, std::uint32_t pixels, std::uint16_t samples,
                  std::uint16_t sample) {
    for (std::uint32_t x = 0; x < pixels; ++x)
        plane[x] = line[std::size_t{x} * samples + sample];
}

} // namespace

// Works on whatever directory is current in each handle, so the same call serves main pages and
// the EXIF directory. A tag that is unknown to the input or has no value there counts as copied;
// false means that the output could not take it.
bool TIFFRewriter::copyTag(std::uint32_t tag, int count, int type) {
    // The tables say which tags are carried over; how each is read and written follows libtiff's
    // own description of the field, which also covers tags libtiff holds differently than their
    // TIFF type suggests.
    if (!TIFFFindField(in_, tag, TIFF_ANY))
        return true;
    return isFlagged(tag) ? copyFlaggedTag(in_, out_, tag) : copyCustomTag(in_, out_, tag);
}

// Meant for tags that libtiff gives with their own count, such as the colour profile, so no count
// is needed from the caller. An absent tag is a success.
bool TIFFRewriter::copyCountedArray(std::uint32_t tag) { return copyCustomTag(in_, out_, tag); }

// Fills the output's current directory from the input's, then copies the image; the caller writes
// the directory afterwards. The order matters, because libtiff sizes and checks later fields by
// earlier ones. False can also mean that the user cancelled during the image copy, which
// rewritePages() tells apart by cancelled_.
bool TIFFRewriter::setUpDirectory() {
    std::uint32_t width = 0, length = 0;
    std::uint16_t bits = 1, samples = 1;
    if (TIFFGetField(in_, TIFFTAG_IMAGEWIDTH, &width) && !TIFFSetField(out_, TIFFTAG_IMAGEWIDTH, width))
        return false;
    if (TIFFGetField(in_, TIFFTAG_IMAGELENGTH, &length) && !TIFFSetField(out_, TIFFTAG_IMAGELENGTH, length))
        return false;
    if (TIFFGetField(in_, TIFFTAG_BITSPERSAMPLE, &bits) && !TIFFSetField(out_, TIFFTAG_BITSPERSAMPLE, bits))
        return false;
    if (TIFFGetField(in_, TIFFTAG_SAMPLESPERPIXEL, &samples) && !TIFFSetField(out_, TIFFTAG_SAMPLESPERPIXEL, samples))
        return false;
    // Later steps rely on sizes above zero: imageDataInFile() clamps to the range from 1 to
    // length, and the copy loops derive their buffers from these values.
    if (width == 0 || length == 0 || samples == 0)
        return false;
    // Choosing LZW also makes libtiff's predictor tag available on the output, so this has to come
    // before the predictor is set further down.
    if (!TIFFSetField(out_, TIFFTAG_COMPRESSION, COMPRESSION_LZW))
        return false;

    std::uint16_t compression = COMPRESSION_NONE, photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetFieldDefaulted(in_, TIFFTAG_COMPRESSION, &compression);
    const bool hasPhotometric = TIFFGetField(in_, TIFFTAG_PHOTOMETRIC, &photometric);
    jpegAsRGB_ = false;
    // Only a page after the first can hold JPEG data here, since checkTags() refuses a first page
    // with any compression. The colour mode must be set before sizes are asked for or data are
    // read, as it changes what the decoder delivers.
    if (compression == COMPRESSION_JPEG) {
        if (!TIFFSetField(in_, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
            return false;
        // The data now come out as RGB, so the output must say so.
        jpegAsRGB_ = hasPhotometric && photometric == PHOTOMETRIC_YCBCR;
    } else if (hasPhotometric && photometric == PHOTOMETRIC_YCBCR) {
        // Subsampled YCbCr data are packed in blocks that the row and tile copies do not handle. A
        // page without the tag gets the standard's default of 2 by 2 and is therefore refused as
        // well.
        std::uint16_t h = 0, v = 0;
        TIFFGetFieldDefaulted(in_, TIFFTAG_YCBCRSUBSAMPLING, &h, &v);
        if (h != 1 || v != 1)
            return false;
    }
    if (hasPhotometric &&
        !TIFFSetField(out_, TIFFTAG_PHOTOMETRIC, jpegAsRGB_ ? std::uint16_t{PHOTOMETRIC_RGB} : photometric))
        return false;
    std::uint16_t fillOrder = 0;
    if (TIFFGetField(in_, TIFFTAG_FILLORDER, &fillOrder) && !TIFFSetField(out_, TIFFTAG_FILLORDER, fillOrder))
        return false;

    // The pixels are copied as they are stored, so the orientation that tells a reader how to
    // show them is kept as it is.
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(in_, TIFFTAG_ORIENTATION, &orientation);
    // libtiff refuses to set an orientation outside 1 to 8, so a stray 0 or 9 is replaced by 1 and
    // does not fail the page.
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        orientation = ORIENTATION_TOPLEFT;
    if (!TIFFSetField(out_, TIFFTAG_ORIENTATION, orientation))
        return false;

    if (TIFFIsTiled(in_)) {
        // The first tiled page settles the tile size for the later ones. TIFFDefaultTileSize
        // replaces missing sizes and rounds the others up to multiples of 16, so 250 becomes 256;
        // copyTiles() depends on that multiple for its byte offsets.
        if (tileWidth_ < 0 || tileLength_ < 0) {
            std::uint32_t tw = 0, tl = 0;
            TIFFGetField(in_, TIFFTAG_TILEWIDTH, &tw);
            TIFFGetField(in_, TIFFTAG_TILELENGTH, &tl);
            TIFFDefaultTileSize(out_, &tw, &tl);
            if (tw == 0 || tl == 0 || tw > INT32_MAX || tl > INT32_MAX)
                return false;
            tileWidth_ = static_cast<std::int32_t>(tw);
            tileLength_ = static_cast<std::int32_t>(tl);
        }
        if (!TIFFSetField(out_, TIFFTAG_TILEWIDTH, static_cast<std::uint32_t>(tileWidth_)) ||
            !TIFFSetField(out_, TIFFTAG_TILELENGTH, static_cast<std::uint32_t>(tileLength_)))
            return false;
    } else {
        // The first stripped page settles the rows per strip. With 200 rows per strip and a length
        // of 120 the value kept is 120, and a later page of 500 rows is then cut into strips of
        // 120. UINT32_MAX means one strip for the whole page and is kept as -1, so that each later
        // page uses its own length.
        if (rowsPerStrip_ == 0) {
            std::uint32_t rows = 0;
            if (!TIFFGetField(in_, TIFFTAG_ROWSPERSTRIP, &rows) || rows == 0)
                rows = TIFFDefaultStripSize(out_, 0);
            if (rows == UINT32_MAX)
                rowsPerStrip_ = -1;
            else
                rowsPerStrip_ = static_cast<std::int32_t>(std::min<std::uint32_t>({rows, length, INT32_MAX}));
        }
        const std::uint32_t rows = rowsPerStrip_ == -1 ? length : static_cast<std::uint32_t>(rowsPerStrip_);
        if (!TIFFSetField(out_, TIFFTAG_ROWSPERSTRIP, rows))
            return false;
    }

    std::uint16_t planarIn = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(in_, TIFFTAG_PLANARCONFIG, &planarIn);
    // The first page also decides between interleaved and separate planes. A later page stored the
    // other way is converted while it is copied, within the limits that copyImage() checks.
    if (planarConfig_ == 0xFFFF)
        planarConfig_ = planarIn;
    if (!TIFFSetField(out_, TIFFTAG_PLANARCONFIG, planarConfig_))
        return false;

    // libtiff takes 1 << bits entries from each table, 256 for 8-bit samples, so the output's bits
    // per sample must already be set. The same holds for the colour map below.
    if (samples <= 4) {
        std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        // libtiff gives one table or three depending on the colour channels; it may ask for
        // three when setting, so the missing ones repeat the first.
        if (TIFFGetField(in_, TIFFTAG_TRANSFERFUNCTION, &r, &g, &b) &&
            !TIFFSetField(out_, TIFFTAG_TRANSFERFUNCTION, r, g ? g : r, b ? b : r))
            return false;
    }
    {
        std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (TIFFGetField(in_, TIFFTAG_COLORMAP, &r, &g, &b) && !TIFFSetField(out_, TIFFTAG_COLORMAP, r, g, b))
            return false;
    }

    // Horizontal differencing exists in libtiff for 8, 16, 32 and 64-bit samples only; other
    // depths are stored with LZW alone.
    const bool predictable = bits == 8 || bits == 16 || bits == 32 || bits == 64;
    if (!TIFFSetField(out_, TIFFTAG_PREDICTOR, predictable ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE))
        return false;

    if (!copyCountedArray(TIFFTAG_ICCPROFILE))
        return false;
    std::uint16_t inks = 0;
    if (TIFFGetField(in_, TIFFTAG_NUMBEROFINKS, &inks)) {
        const char* names = nullptr;
        if (TIFFGetField(in_, TIFFTAG_INKNAMES, &names) && names) {
            // libtiff checked on reading that the block holds this many terminated names.
            std::size_t size = 0;
            // Each name is followed by its zero byte, so Cyan and Red take 5 + 4 = 9 bytes. The
            // sum is handed to libtiff as a 16-bit count, hence the limit of 0xFFFF below.
            for (std::uint16_t i = 0; i < inks; ++i)
                size += std::strlen(names + size) + 1;
            if (size > 0xFFFF || !TIFFSetField(out_, TIFFTAG_INKNAMES, static_cast<int>(size), names))
                return false;
        } else if (!TIFFSetField(out_, TIFFTAG_NUMBEROFINKS, inks)) {
            return false;
        }
    }
    if (!copyFlaggedTag(in_, out_, TIFFTAG_PAGENUMBER))
        return false;

    // The YCbCr range that is skipped covers tags 529 to 532: coefficients, subsampling,
    // positioning and reference black and white.
    for (const auto& entry : tiffrw::kMainCopyTable) {
        // JPEG data read as RGB no longer need the YCbCr description.
        if (jpegAsRGB_ && entry.tag >= TIFFTAG_YCBCRCOEFFICIENTS && entry.tag <= TIFFTAG_REFERENCEBLACKWHITE)
            continue;
        if (!copyTag(entry.tag, entry.count, entry.type))
            return false;
    }
    for (const std::uint32_t tag : {TIFFTAG_XMLPACKET, TIFFTAG_PHOTOSHOP, TIFFTAG_RICHTIFFIPTC})
        if (!copyCountedArray(tag))
            return false;

    // The image comes last because libtiff refuses to change most fields of a directory once image
    // data have been written for it.
    return copyImage(width, length, samples, bits);
}

// Runs before any image data are read. The reason it leaves in dataError_ is what failureReason()
// returns unless a system call failed.
bool TIFFRewriter::imageDataInFile(std::uint32_t length) {
    const bool tiled = TIFFIsTiled(in_);
    const std::uint32_t count = tiled ? TIFFNumberOfTiles(in_) : TIFFNumberOfStrips(in_);
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(in_, TIFFTAG_COMPRESSION, &compression);
    // Uncompressed, libtiff reads as many bytes as a strip's rows take whatever the strip's stated
    // size, so a short strip would be filled from whatever follows it in the file.
    const bool raw = compression == COMPRESSION_NONE;
    std::uint32_t rowsPerStrip = length;
    TIFFGetFieldDefaulted(in_, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // A page without the tag reads as UINT32_MAX rows per strip, which the clamp turns into one
    // strip of the full length. With 100 rows and 30 per strip the next line gives 3 + 1 = 4
    // strips.
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, length);
    const std::uint32_t stripsPerPlane = length / rowsPerStrip + (length % rowsPerStrip != 0);
    const std::uint64_t fileBytes = static_cast<std::uint64_t>(inputSize_);
    std::uint64_t claimed = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        int error = 0;
        const std::uint64_t offset = TIFFGetStrileOffsetWithErr(in_, i, &error);
        const std::uint64_t bytes = TIFFGetStrileByteCountWithErr(in_, i, &error);
        // The offset is tested first so that the subtraction cannot wrap around. In a file of 1000
        // bytes, 200 bytes at offset 900 are refused because only 100 are left. An empty strip or
        // tile is refused too.
        if (error != 0 || bytes == 0 || offset > fileBytes || bytes > fileBytes - offset) {
            dataError_ = tiled ? u"a tile lies outside the file" : u"a strip lies outside the file";
            return false;
        }
        // Strips that overlap can each lie inside the file and still add up to far more work than
        // its size. Two strips naming the same 900 bytes of a 1000-byte file claim 1800 and are
        // refused. The sum cannot overflow, as both parts are at most the file's size.
        claimed += bytes;
        if (claimed > fileBytes) {
            dataError_ = tiled ? u"the tiles claim more bytes than the file holds"
                               : u"the strips claim more bytes than the file holds";
            return false;
        }
        // With separate planes the strip numbers run on from plane to plane, so the remainder
        // finds the place within a plane. With 4 strips of 30 rows per plane, strip 5 starts at
        // row 30, and strip 7 at row 90, where a page of 100 rows needs only 10 more. A tile is
        // stored at full size even at the edge, so it needs the whole tile.
        const std::uint32_t firstRow = i % stripsPerPlane * rowsPerStrip;
        const std::uint64_t needed =
            tiled ? static_cast<std::uint64_t>(TIFFTileSize64(in_))
                  : TIFFVStripSize64(in_, std::min(rowsPerStrip, length - std::min(firstRow, length)));
        if (raw && bytes < needed) {
            dataError_ = tiled ? u"a tile holds fewer bytes than its rows need"
                               : u"a strip holds fewer bytes than its rows need";
            return false;
        }
    }
    return true;
}

// Checks the data's place in the file, then picks the cheapest copy that fits: tiles through
// memory, whole strips where both sides cut the page alike, and single rows otherwise.
bool TIFFRewriter::copyImage(std::uint32_t width, std::uint32_t length, std::uint16_t samples, std::uint16_t bits) {
    if (!imageDataInFile(length))
        return false;
    std::uint16_t planarIn = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(in_, TIFFTAG_PLANARCONFIG, &planarIn);
    // Changing between interleaved and separate planes moves whole bytes, so it is done for 8-bit
    // samples alone. With a single sample the two layouts are the same and nothing needs moving.
    if (planarIn != planarConfig_ && bits != 8 && samples >= 2)
        return false;
    if (TIFFIsTiled(in_))
        return copyTiles(planarIn, width, length, samples, bits);
    std::uint32_t rowsIn = 0, rowsOut = 0;
    TIFFGetFieldDefaulted(in_, TIFFTAG_ROWSPERSTRIP, &rowsIn);
    TIFFGetFieldDefaulted(out_, TIFFTAG_ROWSPERSTRIP, &rowsOut);
    // Both values are cut to the page's length before they are compared: on a page of 100 rows, a
    // missing tag (UINT32_MAX) and an output value of 100 both mean one strip.
    if (planarIn == PLANARCONFIG_CONTIG && planarConfig_ == PLANARCONFIG_CONTIG &&
        std::min(rowsIn, length) == std::min(rowsOut, length) && TIFFStripSize(in_) <= kMaxBufferBytes)
        return copyDecodedStrips();
    return copyStripsByRow(planarIn, length, samples);
}

// Strip s of the input becomes strip s of the output, so both sides must agree on the strip size
// and the number of strips; otherwise nothing is copied.
bool TIFFRewriter::copyDecodedStrips() {
    const tmsize_t size = TIFFStripSize(in_);
    if (size <= 0 || size > kMaxBufferBytes || size != TIFFStripSize(out_))
        return false;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size));
    const std::uint32_t strips = TIFFNumberOfStrips(in_);
    if (strips != TIFFNumberOfStrips(out_))
        return false;
    for (std::uint32_t s = 0; s < strips; ++s) {
        // The last strip may be shorter, so the number of bytes read is what gets written. For 100
        // rows of 300 bytes in strips of 30 rows, the strips hold 9000, 9000, 9000 and 3000 bytes.
        const tmsize_t n = TIFFReadEncodedStrip(in_, s, buffer.data(), size);
        if (n < 0 || TIFFWriteEncodedStrip(out_, s, buffer.data(), n) < 0 || !proceed(std::uint64_t(n)))
            return false;
    }
    return true;
}

// Copies one scanline at a time, which lets the strips of input and output have different heights,
// and changes the planar layout on the way where the two sides differ.
bool TIFFRewriter::copyStripsByRow(std::uint16_t planarIn, std::uint32_t length, std::uint16_t samples) {
    const tmsize_t inLine = TIFFScanlineSize(in_);
    const tmsize_t outLine = TIFFScanlineSize(out_);
    if (inLine <= 0 || outLine <= 0 || inLine > kMaxBufferBytes || outLine > kMaxBufferBytes)
        return false;
    const bool contigIn = planarIn == PLANARCONFIG_CONTIG || samples == 1;
    const bool contigOut = planarConfig_ == PLANARCONFIG_CONTIG || samples == 1;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(std::max(inLine, outLine)));

    if (contigIn == contigOut) {
        // With the same layout a line is copied as it is, so a difference in length would mean
        // that the two sides do not describe the same pixels.
        if (inLine != outLine)
            return false;
        const std::uint16_t planes = contigIn ? 1 : samples;
        // Plane after plane: libtiff writes the strips of one plane in order.
        for (std::uint16_t s = 0; s < planes; ++s)
            for (std::uint32_t row = 0; row < length; ++row)
                if (TIFFReadScanline(in_, line.data(), row, s) < 0 || TIFFWriteScanline(out_, line.data(), row, s) < 0 ||
                    !proceed(std::uint64_t(inLine)))
                    return false;
        return true;
    }

    // 8-bit samples only (checked by the caller): lines are pixels x samples bytes.
    const std::uint32_t pixels = static_cast<std::uint32_t>(contigIn ? outLine : inLine);
    // The interleaved line must be exactly samples times the plane's line, as the loops below
    // index by that product: 100 pixels with 3 samples need 300 bytes against 100.
    if ((contigIn ? inLine : outLine) != tmsize_t{pixels} * samples)
        return false;
    std::vector<std::uint8_t> plane(pixels);
    if (contigIn) {
        // The output's planes have to be written one after the other, so the input is read through
        // once for each sample, and each pass keeps only its own sample.
        for (std::uint16_t s = 0; s < samples; ++s)
            for (std::uint32_t row = 0; row < length; ++row) {
                if (TIFFReadScanline(in_, line.data(), row, 0) < 0)
                    return false;
                extractPlane(line.data(), plane.data(), pixels, samples, s);
                if (TIFFWriteScanline(out_, plane.data(), row, s) < 0 || !proceed(std::uint64_t(inLine)))
                    return false;
            }
        return true;
    }
    // One line of each plane is held at a time. The pointers stay valid because planes is not
    // resized after they are taken.
    std::vector<std::vector<std::uint8_t>> planes(samples, std::vector<std::uint8_t>(pixels));
    std::vector<const std::uint8_t*> planePointers;
    for (const auto& p : planes)
        planePointers.push_back(p.data());
    for (std::uint32_t row = 0; row < length; ++row) {
        for (std::uint16_t s = 0; s < samples; ++s)
            if (TIFFReadScanline(in_, planes[s].data(), row, s) < 0)
                return false;
        interleave(planePointers, line.data(), pixels);
        if (TIFFWriteScanline(out_, line.data(), row, 0) < 0 || !proceed(std::uint64_t(outLine)))
            return false;
    }
    return true;
}

bool TIFFRewriter::copyTiles(std::uint16_t planarIn, std::uint32_t width, std::uint32_t length,
                             std::uint16_t samples, std::uint16_t bits) {
    // The whole page is decoded into memory: one buffer per sample plane for separate planes,
    // one interleaved buffer otherwise.
    const bool contigIn = planarIn == PLANARCONFIG_CONTIG || samples == 1;
    const bool contigOut = planarConfig_ == PLANARCONFIG_CONTIG || samples == 1;
    // Rows are rounded up to whole bytes. At 1 bit, 100 pixels of 3 samples take 38 bytes
    // interleaved but 13 bytes in each separate plane, 39 in all. At 8 bits both layouts have the
    // same total, on which the conversion below relies.
    const std::uint64_t contigRow = (std::uint64_t{width} * samples * bits + 7) / 8;
    const std::uint64_t planeRow = (std::uint64_t{width} * bits + 7) / 8;
    const std::uint64_t total = (contigIn ? contigRow : planeRow * samples) * length;
    if (contigRow == 0 || total == 0 || total > kMaxTiledImageBytes)
        return false;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(total), 0);

    // Moves tile data between a tiled handle and the image buffer laid out as layoutContig says.
    auto transfer = [&](TIFF* tif, bool layoutContig, bool reading) {
        std::uint32_t tw = 0, tl = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tl);
        const tmsize_t tileSize = TIFFTileSize(tif);
        const tmsize_t tileRow = TIFFTileRowSize(tif);
        // The copy below addresses tile data as r * tileRow for up to tl rows, so that many rows
        // must fit into the tile buffer.
        if (tw == 0 || tl == 0 || tileSize <= 0 || tileSize > kMaxBufferBytes || tileRow <= 0 ||
            std::uint64_t(tileRow) * tl > std::uint64_t(tileSize))
            return false;
        const std::uint64_t rowBytes = layoutContig ? contigRow : planeRow;
        const std::uint64_t pixelBits = layoutContig ? std::uint64_t{samples} * bits : bits;
        std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileSize));
        const std::uint16_t planes = layoutContig ? 1 : samples;
        for (std::uint16_t s = 0; s < planes; ++s) {
            // Separate planes lie one after another in the image: at 8 bits, 100 pixels wide and
            // 50 rows long, plane 2 starts at byte 10000. An interleaved image has only the pass
            // with s = 0, which starts at the beginning.
            std::uint8_t* base = image.data() + s * planeRow * length;
            for (std::uint32_t y = 0; y < length; y += tl)
                for (std::uint32_t x = 0; x < width; x += tw) {
                    // Tile widths are multiples of 16, so a tile starts on a byte.
                    const std::uint64_t xOffset = x * pixelBits / 8;
                    // Tiles at the right and bottom edges reach beyond the page, and only the part
                    // inside it is moved. At 1 bit and 100 pixels a row has 13 bytes; the 64-pixel
                    // tile at x = 64 starts at byte 8, so 5 of its 8 bytes are copied.
                    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(tileRow, rowBytes - xOffset));
                    const std::uint32_t rows = std::min(tl, length - y);
                    // Asked before the tile is moved, in the reading pass and the writing pass
                    // alike, so a cancel can end either of them.
                    if (!proceed(std::uint64_t(tileSize)))
                        return false;
                    if (reading) {
                        if (TIFFReadTile(tif, tile.data(), x, y, 0, s) < 0)
                            return false;
                        for (std::uint32_t r = 0; r < rows; ++r)
                            std::memcpy(base + (y + r) * rowBytes + xOffset, tile.data() + r * tileRow, n);
                    } else {
                        // Clearing the buffer keeps pixels of the previous tile out of the padding
                        // of an edge tile.
                        std::fill(tile.begin(), tile.end(), 0);
                        for (std::uint32_t r = 0; r < rows; ++r)
                            std::memcpy(tile.data() + r * tileRow, base + (y + r) * rowBytes + xOffset, n);
                        if (TIFFWriteTile(tif, tile.data(), x, y, 0, s) < 0)
                            return false;
                    }
                }
        }
        return true;
    };

    if (!transfer(in_, contigIn, true))
        return false;
    if (contigIn != contigOut) {
        // 8-bit samples only (checked by the caller).
        std::vector<std::uint8_t> converted(image.size());
        // Two pixels of three samples, stored as r0 g0 b0 r1 g1 b1, become r0 r1 g0 g1 b0 b1 for
        // separate planes; the other branch turns that back. Both layouts exist at once here, so
        // the page takes twice its size in memory.
        const std::size_t pixels = std::size_t{width} * length;
        for (std::size_t p = 0; p < pixels; ++p)
            for (std::uint16_t s = 0; s < samples; ++s) {
                if (contigIn)
                    converted[s * pixels + p] = image[p * samples + s];
                else
                    converted[p * samples + s] = image[s * pixels + p];
            }
        image.swap(converted);
    }
    // Writing starts only after every input tile has been decoded, because the output's tiles may
    // have another size and draw on several input tiles.
    return transfer(out_, contigOut, false);
}

} // namespace qvng
