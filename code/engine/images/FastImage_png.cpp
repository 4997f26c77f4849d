// PNG reading and writing of FastImage over libpng 1.6. Every libpng call runs inside a small
// function that holds its own setjmp and only plain locals; the C++ work (allocation, throwing)
// happens between those steps. Exceptions of our streams never cross libpng: the callbacks park
// them and raise a libpng error, and the exception is rethrown once libpng has returned.
#include "engine/images/FastImage.h"

#include <csetjmp>
#include <cstring>
#include <exception>
#include <string>

#include <png.h>

#include "engine/images/ImageExceptions.h"
#include "engine/images/MetadataBudget.h"
#include "engine/images/PNGMetadataLimits.h"
#include "engine/streams/InputStream.h"
#include "engine/streams/OutputStream.h"

namespace {

// The fifth byte is the closing zero: libpng reads chunk name lists in steps of five bytes, and
// savePNG copies all five into the chunk's name field.
const char kTagChunk[5] = "trMa";

// Borrowed streams for the libpng callbacks: decodePNG sets `in`, savePNG sets `out`. `failure`
// holds an exception caught in a callback until the setjmp step has returned false or readFailed
// and it can be rethrown.
struct PngIO {
    InputStream* in = nullptr;
    trmaengine::OutputStream* out = nullptr;
    std::exception_ptr failure;
};

// libpng requires that an error handler does not return. The jump lands in the setjmp of whichever
// step is running: readInfo, readRows or writePicture. The message is dropped, so callers tell the
// cause from `failure` and the budget.
void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// libpng expects exactly `length` bytes, so a short read counts as an error even when the stream
// threw nothing. In that case `failure` stays empty and decodePNG reports its general read error.
void readData(png_structp png, png_bytep data, std::size_t length) {
    auto* io = static_cast<PngIO*>(png_get_io_ptr(png));
    bool complete = false;
    try {
        std::size_t done = 0;
        while (done < length) {
            // The stream takes 32-bit counts while libpng passes size_t, so large requests are cut
            // into pieces of at most 1 GiB.
            const auto piece = static_cast<std::uint32_t>(std::min<std::size_t>(length - done, 1u << 30));
            const std::uint32_t got = io->in->read(data + done, piece);
            done += got;
            if (got < piece)
                break;
        }
        complete = done == length;
    } catch (...) {
        io->failure = std::current_exception();
    }
    // png_error jumps away, so it is raised only here, after the catch block has ended. Jumping
    // out of the handler itself would skip the C++ clean-up of the caught exception.
    if (!complete)
        png_error(png, "read");
}

void writeData(png_structp png, png_bytep data, std::size_t length) {
    auto* io = static_cast<PngIO*>(png_get_io_ptr(png));
    bool ok = false;
    try {
        std::size_t done = 0;
        while (done < length) {
            // Same cut into 32-bit counts as in readData: a request of 2.5 GiB becomes writes of
            // 1, 1 and 0.5 GiB.
            const auto piece = static_cast<std::uint32_t>(std::min<std::size_t>(length - done, 1u << 30));
            io->out->write(data + done, piece);
            done += piece;
        }
        ok = true;
    } catch (...) {
        io->failure = std::current_exception();
    }
    if (!ok)
        png_error(png, "write");
}

void flushData(png_structp png) {
    auto* io = static_cast<PngIO*>(png_get_io_ptr(png));
    bool ok = false;
    try {
        io->out->close();
        ok = true;
    } catch (...) {
        io->failure = std::current_exception();
    }
    if (!ok)
        png_error(png, "flush");
}

// Text chunks and suggested palettes reach readUserChunk unparsed, so they are never inflated.
const png_byte kUnreadChunks[] = "tEXt\0zTXt\0iTXt\0sPLT";

// Outcomes of readInfo. It returns a code instead of throwing because it runs under setjmp;
// decodePNG turns each code into its exception.
enum ReadResult { readOk, readFailed, noPalette, sixteenBitKey, tooLarge, metadataRefused };

// State of one read, shared by decodePNG, the two read steps and the callbacks. libpng keeps the
// addresses of this object and of its `io`, so it must stay in place while `png` lives.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;
    PngIO io;
    ImageTagData* tag = nullptr;

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0;   // as recorded in the picture
    int colourType = 0; // in memory
    std::size_t rowBytes = 0;
    // `palette`, `paletteAlpha` and `profile` point into memory owned by `info`. They are valid
    // only until the destructor runs, which is why decodePNG copies what it keeps.
    png_colorp palette = nullptr;
    int paletteCount = 0;
    png_bytep paletteAlpha = nullptr;
    int paletteAlphaCount = 0;
    bool hasKey = false;
    std::uint8_t key[4] = {0, 0, 0, 0};
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    MetadataBudget budget;
    bool profileOverLimit = false;

    // Frees the libpng structures on every way out of decodePNG, including its throws and a
    // creation that succeeded only in part.
    ~PngRead() {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, end != nullptr ? &end : nullptr);
    }
};

// A warning does not stop libpng, which goes on without the profile. The flag lets readInfo refuse
// the picture once png_read_info has returned.
void onReadWarning(png_structp png, png_const_charp message) {
    if (isProfileOverLimit(png, message))
        static_cast<PngRead*>(png_get_error_ptr(png))->profileOverLimit = true;
}

// Every ancillary chunk that libpng does not read itself comes here and counts into the budget.
// A non-empty "trMa" chunk replaces the picture tag; the others are dropped, since nothing but the
// tag is written back. Unknown critical chunks are left to libpng, which refuses them.
int readUserChunk(png_structp png, png_unknown_chunkp chunk) {
    // A lower-case first letter marks an ancillary chunk: 't' is 0x74 and has bit 0x20 set, while
    // 'I' is 0x49 and does not. Returning 0 tells libpng that the chunk was not handled.
    if ((chunk->name[0] & 0x20) == 0)
        return 0;
    auto* r = static_cast<PngRead*>(png_get_user_chunk_ptr(png));
    const bool isTag = std::memcmp(chunk->name, kTagChunk, 4) == 0 && chunk->size != 0;
    // Only the tag's bytes are charged, since a dropped chunk keeps no memory here. A negative
    // result makes libpng raise an error, which ends the running step with the budget marked as
    // exceeded.
    if (!r->budget.take(isTag ? chunk->size : 0))
        return -1;
    if (isTag) {
        try {
            // With several tag chunks the last one wins. They may also follow the pixels, as this
            // callback serves png_read_end too.
            r->tag->assign(chunk->data, static_cast<std::int32_t>(chunk->size));
        } catch (...) {
            return -1;
        }
    }
    return 1;
}

// Reads everything ahead of the pixels and sets up the transformations, so that rows arrive in
// FastImage's memory layout. After a jump back to setjmp only `r` is used, because the function's
// own locals may have lost their values.
ReadResult readInfo(PngRead& r) {
    if (setjmp(png_jmpbuf(r.png)))
        return r.budget.exceeded() ? metadataRefused : readFailed;
    png_set_benign_errors(r.png, 1);
    // decodePNG has already consumed the eight signature bytes, so libpng must not look for them.
    png_set_sig_bytes(r.png, 8);
    limitPNGMetadata(r.png);
    png_set_read_user_chunk_fn(r.png, &r, readUserChunk);
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_IF_SAFE, nullptr, 0);
    // This must follow the general setting above, which it overrides for the four listed names.
    // Each takes five bytes, the last one ending in the string literal's own zero.
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, kUnreadChunks, 4);
    png_read_info(r.png, r.info);
    if (r.profileOverLimit)
        return metadataRefused;

    int depth = 0, type = 0;
    png_get_IHDR(r.png, r.info, &r.width, &r.height, &depth, &type, nullptr, nullptr, nullptr);
    // The product is formed in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass. The
    // test comes before decodePNG allocates anything by these sizes.
    if (static_cast<std::int64_t>(r.width) * r.height > FastImage::kMaxPixels)
        return tooLarge;
    r.bitDepth = depth == 16 ? 8 : depth;
    r.colourType = type;
    if (depth == 16)
        png_set_strip_16(r.png);

    png_bytep transAlpha = nullptr;
    int transCount = 0;
    png_color_16p transColour = nullptr;
    const bool hasTrns = png_get_tRNS(r.png, r.info, &transAlpha, &transCount, &transColour) != 0;

    if (type == PNG_COLOR_TYPE_PALETTE) {
        // Unpacks indices of 1, 2 or 4 bits to one per byte, as `indices_` holds them. `bitDepth`
        // keeps the file's depth, so that savePNG can pack them again.
        if (depth < 8)
            png_set_packing(r.png);
        if (png_get_PLTE(r.png, r.info, &r.palette, &r.paletteCount) == 0 || r.paletteCount <= 0)
            return noPalette;
        if (hasTrns && transAlpha != nullptr) {
            r.paletteAlpha = transAlpha;
            // Clamped so that alpha never counts more entries than the palette has.
            r.paletteAlphaCount = std::min(transCount, r.paletteCount);
        }
    } else {
        if (hasTrns && transColour != nullptr) {
            // Stripping to 8 bits keeps only the high byte, so distinct colours would fall
            // together: with a key of 0x1234, a sample of 0x12FF also becomes 0x12 and would turn
            // transparent.
            if (depth == 16)
                return sixteenBitKey;
            r.hasKey = true;
            r.key[0] = static_cast<std::uint8_t>(transColour->red & 0xFF);
            r.key[1] = static_cast<std::uint8_t>(transColour->green & 0xFF);
            r.key[2] = static_cast<std::uint8_t>(transColour->blue & 0xFF);
            r.key[3] = static_cast<std::uint8_t>(transColour->gray & 0xFF);
        }
        // Expansion scales the samples, so a 4-bit grey of 5 becomes 0x55, while the key would
        // still be 5 and match the wrong pixels. libpng therefore applies the key itself and the
        // picture becomes grey with alpha.
        if (type == PNG_COLOR_TYPE_GRAY && depth < 8) {
            png_set_expand_gray_1_2_4_to_8(r.png);
            if (r.hasKey) {
                png_set_tRNS_to_alpha(r.png);
                r.hasKey = false;
                r.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
                r.bitDepth = 8;
            }
        }
        // Grey with alpha is held in memory as RGBA, though `colourType` still says grey with
        // alpha. writePicture relies on this when it packs the rows back into pairs.
        if (r.colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(r.png);
    }
    // Needed ahead of png_read_update_info so that png_read_image puts the passes of an interlaced
    // picture together. The row size is asked for afterwards, since only then does it reflect all
    // the transformations.
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    r.rowBytes = png_get_rowbytes(r.png, r.info);

    png_charp name = nullptr;
    int compression = 0;
    if (png_get_iCCP(r.png, r.info, &name, &compression, &r.profile, &r.profileLength) == 0) {
        r.profile = nullptr;
        r.profileLength = 0;
    }
    // The profile is the one chunk libpng inflates for us.
    return r.profile == nullptr || r.budget.take(r.profileLength) ? readOk : metadataRefused;
}

// `rows` must hold one pointer for each row of the picture. png_read_end also reads the chunks
// behind the pixels, so the budget can still run out here.
bool readRows(PngRead& r, png_bytepp rows) {
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_read_image(r.png, rows);
    png_read_end(r.png, r.end);
    return true;
}

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngIO io;
    ~PngWrite() {
        if (png != nullptr)
            png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

// What savePNG hands to the libpng step: everything prepared, nothing left to allocate.
struct PngPicture {
    // All pointers here are borrowed from the FastImage or from locals of savePNG, and must stay
    // valid until writePicture returns.
    int width = 0, height = 0, bitDepth = 0, colourType = 0;
    const png_color* palette = nullptr;
    int paletteCount = 0;
    const png_byte* alpha = nullptr;
    int alphaCount = 0;
    bool hasKey = false;
    png_color_16 key{};
    const png_byte* profile = nullptr;
    png_uint_32 profileLength = 0;
    png_unknown_chunk tag{};
    // Rows: `rows` with `stride` bytes apart, or for grey with alpha the RGBA rows packed into
    // `pairRow` one at a time.
    const png_byte* rows = nullptr;
    std::ptrdiff_t stride = 0;
    png_bytep pairRow = nullptr;
};

// Follows libpng's fixed order: describe the picture, write the header chunks, then the rows, then
// the end. A false result means that libpng raised an error and the output may be partly written.
bool writePicture(PngWrite& w, const PngPicture& p) {
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_set_benign_errors(w.png, 1);
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height),
                 p.bitDepth, p.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (p.palette != nullptr)
        png_set_PLTE(w.png, w.info, p.palette, p.paletteCount);
    // At most one of the two tRNS calls runs, as savePNG sets alpha only for palette pictures and
    // a key only for the others.
    if (p.alphaCount > 0)
        png_set_tRNS(w.png, w.info, p.alpha, p.alphaCount, nullptr);
    if (p.hasKey)
        png_set_tRNS(w.png, w.info, nullptr, 0, &p.key);
    if (p.profile != nullptr)
        png_set_iCCP(w.png, w.info, "ICC Profile", 0, p.profile, p.profileLength);
    png_set_keep_unknown_chunks(w.png, PNG_HANDLE_CHUNK_ALWAYS, reinterpret_cast<png_const_bytep>(kTagChunk),
                                1);
    png_set_unknown_chunks(w.png, w.info, &p.tag, 1);
    png_write_info(w.png, w.info);
    // Must follow png_write_info, which makes the bit depth known to the writer. Packing takes the
    // low bits of each byte, which also suits expanded greys: a 4-bit 5 held as 0x55 is written as
    // 5 again.
    if (p.bitDepth < 8)
        png_set_packing(w.png);
    for (int y = 0; y < p.height; ++y) {
        const png_byte* row = p.rows + y * p.stride;
        if (p.pairRow != nullptr) {
            // Takes green as the grey value, since decodePNG leaves red, green and blue equal: 90,
            // 90, 90, 128 becomes 90, 128.
            for (int x = 0; x < p.width; ++x) {
                p.pairRow[2 * x] = row[4 * x + 1];
                p.pairRow[2 * x + 1] = row[4 * x + 3];
            }
            png_write_row(w.png, p.pairRow);
        } else {
            png_write_row(w.png, row);
        }
    }
    png_write_end(w.png, w.info);
    return true;
}

} // namespace

void FastImage::decodePNG(InputStream& stream) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::uint8_t signature[8];
    if (stream.read(signature, 8) != 8 || std::memcmp(signature, kSignature, 8) != 0)
        throw std::u16string(u"Not a PNG file");

    PngRead r;
    r.io.in = &stream;
    r.tag = &tag_;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, onError, onReadWarning);
    if (r.png != nullptr) {
        r.info = png_create_info_struct(r.png);
        r.end = png_create_info_struct(r.png);
    }
    if (r.png == nullptr || r.info == nullptr || r.end == nullptr)
        throw std::u16string(u"Out of memory");
    png_set_read_fn(r.png, &r.io, readData);

    switch (readInfo(r)) {
    case readOk:
        break;
    case noPalette:
        throw std::u16string(u"Palette not found");
    case sixteenBitKey:
        throw std::u16string(u"Can't handle 16-bit PNG with simple transparency");
    case tooLarge:
        throw std::u16string(u"Picture too large");
    case metadataRefused:
        throw r.profileOverLimit ? MetadataBudget::kTooLarge : r.budget.refusal();
    case readFailed:
        // An exception from the stream says more than the general message, so it goes first.
        if (r.io.failure)
            std::rethrow_exception(r.io.failure);
        throw std::u16string(u"PNG read error");
    }

    width_ = static_cast<std::int32_t>(r.width);
    height_ = static_cast<std::int32_t>(r.height);
    bitDepth_ = r.bitDepth;
    colourType_ = r.colourType;
    std::vector<png_bytep> rows(r.height);
    std::size_t expected = 0;
    if (colourType_ == kPalette) {
        palette_.resize(static_cast<std::size_t>(r.paletteCount) * 4);
        for (int i = 0; i < r.paletteCount; ++i) {
            palette_[i * 4 + 0] = r.palette[i].red;
            palette_[i * 4 + 1] = r.palette[i].green;
            palette_[i * 4 + 2] = r.palette[i].blue;
            // tRNS may be shorter than the palette, and the entries it leaves out are opaque: with
            // 3 alpha values for 16 colours, entries 3 to 15 get 255.
            palette_[i * 4 + 3] = i < r.paletteAlphaCount ? r.paletteAlpha[i] : 255;
        }
        paletteHasAlpha_ = r.paletteAlphaCount > 0;
        stride_ = width_;
        indices_.resize(static_cast<std::size_t>(width_) * height_);
        for (png_uint_32 y = 0; y < r.height; ++y)
            rows[y] = indices_.data() + static_cast<std::size_t>(y) * stride_;
        expected = static_cast<std::size_t>(width_);
    } else {
        hasColourKey_ = r.hasKey;
        std::memcpy(colourKey_, r.key, sizeof colourKey_);
        takePixels(allocatePixels(colourType_, width_, height_));
        for (png_uint_32 y = 0; y < r.height; ++y)
            rows[y] = pixels_->row(static_cast<int>(y));
        expected = static_cast<std::size_t>(width_) * memoryChannels(colourType_);
    }
    // The transformations above must have produced exactly our layout.
    if (r.rowBytes != expected)
        throw std::u16string(u"PNG read error");
    // Copied, because the original is freed together with `r`.
    if (r.profile != nullptr && r.profileLength > 0)
        profile_ = std::make_shared<const std::vector<std::uint8_t>>(r.profile, r.profile + r.profileLength);

    if (!readRows(r, rows.data())) {
        if (r.io.failure)
            std::rethrow_exception(r.io.failure);
        if (r.budget.exceeded())
            throw r.budget.refusal();
        throw std::u16string(u"PNG read error");
    }
    // Has to wait until the rows are read, since the alpha values are unknown before.
    dropOpaqueAlpha();
}

void FastImage::savePNG(trmaengine::OutputStream& stream) {
    if (colourType_ == kCMYK)
        throw CMYKJpegNotSupportedException();

    PngPicture p;
    p.width = width_;
    p.height = height_;
    // Samples are held in 8 bits even when the recorded depth is 16.
    p.bitDepth = bitDepth_ == 16 ? 8 : bitDepth_;
    p.colourType = colourType_;

    std::vector<png_color> palette;
    std::vector<png_byte> alpha;
    if (colourType_ == kPalette) {
        const int count = getPaletteEntryCount();
        // PNG takes entries without an alpha value as opaque, so the opaque tail can be left out:
        // alphas 0, 255, 128, 255 give index 2 and three values written.
        int lastTranslucent = -1;
        for (int i = 0; i < count; ++i) {
            palette.push_back({palette_[i * 4], palette_[i * 4 + 1], palette_[i * 4 + 2]});
            alpha.push_back(palette_[i * 4 + 3]);
            if (alpha.back() != 255)
                lastTranslucent = i;
        }
        p.palette = palette.data();
        p.paletteCount = count;
        // Alpha only up to the last entry that is not opaque.
        if (paletteHasAlpha_ && lastTranslucent >= 0) {
            // `paletteHasAlpha_` has to be set as well, because decodeBMP stores 0 in every fourth
            // byte with the flag off, and those colours are opaque.
            p.alpha = alpha.data();
            p.alphaCount = lastTranslucent + 1;
        }
        p.rows = indices_.data();
    } else {
        if (hasColourKey_) {
            p.hasKey = true;
            // Same order as readInfo fills it: red, green, blue, then grey.
            p.key.red = colourKey_[0];
            p.key.green = colourKey_[1];
            p.key.blue = colourKey_[2];
            p.key.gray = colourKey_[3];
        }
        p.rows = pixels_->data();
    }
    p.stride = stride_;
    std::vector<png_byte> pairRow;
    if (colourType_ == kGreyAlpha) {
        pairRow.resize(static_cast<std::size_t>(width_) * 2);
        p.pairRow = pairRow.data();
    }
    if (profile_ && !profile_->empty()) {
        p.profile = profile_->data();
        p.profileLength = static_cast<png_uint_32>(profile_->size());
    }
    // The tag is marked on a copy, so saving leaves the picture's own tag as it was. The copy must
    // outlive writePicture, because `p.tag` points into it.
    ImageTagData tag = tag_;
    tag.setTagged(true);
    std::memcpy(p.tag.name, kTagChunk, 5);
    p.tag.data = const_cast<png_byte*>(tag.data());
    p.tag.size = static_cast<std::size_t>(tag.size());
    // Places the chunk behind the palette and ahead of the pixels, so png_write_info writes it.
    p.tag.location = PNG_HAVE_PLTE;

    PngWrite w;
    w.io.out = &stream;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (w.png != nullptr)
        w.info = png_create_info_struct(w.png);
    if (w.png == nullptr || w.info == nullptr)
        throw std::u16string(u"Out of memory");
    png_set_write_fn(w.png, &w.io, writeData, flushData);
    if (!writePicture(w, p)) {
        if (w.io.failure)
            std::rethrow_exception(w.io.failure);
        throw std::u16string(u"PNG write error");
    }
}
