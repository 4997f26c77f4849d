// Every libpng call runs inside a small function that holds its own setjmp and nothing with a
// destructor; allocation and the caller's progress callback happen between those steps.
#include "engine/fileopt/png/RGBAPngReader.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <png.h>

#include "engine/images/FastImage.h"
#include "engine/images/MetadataBudget.h"
#include "engine/images/PNGMetadataLimits.h"
#include "platform/os/Files.h"
#include "platform/os/Win32Error.h"
#include "utils/TextConversion.h"

namespace qvng {

namespace {

// Carried: chunks that say how the colours show (cICP is not known to libpng 1.6), then metadata
// that does not depend on the pixel encoding.
const png_byte kCarriedChunks[] = "gAMA\0cHRM\0sRGB\0iCCP\0cICP\0pHYs\0tEXt\0zTXt\0iTXt\0eXIf\0oFFs\0sCAL";
constexpr int kCarriedChunkCount = 12;
constexpr int kColourChunkCount = 5;
// The ancillary chunks libpng 1.6 knows, other than tRNS: all of them are handed over unread.
const png_byte kKnownChunks[] =
    "gAMA\0cHRM\0sRGB\0iCCP\0pHYs\0tEXt\0zTXt\0iTXt\0eXIf\0oFFs\0sCAL\0bKGD\0hIST\0sBIT\0sPLT\0pCAL\0tIME";
constexpr int kKnownChunkCount = 17;

bool listed(const png_byte* names, int count, const png_byte* name) {
    for (int i = 0; i < count; ++i)
        if (std::memcmp(names + i * 5, name, 4) == 0)
            return true;
    return false;
}

// Colour chunks always; with metadata the listed ones and other chunks marked safe to copy
// (libpng's "if safe" keeps every ancillary chunk, so the mark is looked at here).
bool carried(const png_byte* name, bool keepMetadata) {
    if (listed(kCarriedChunks, kColourChunkCount, name))
        return true;
    return keepMetadata && (listed(kCarriedChunks, kCarriedChunkCount, name) || (name[3] & 0x20) != 0);
}

// Rows read between two progress calls.
constexpr std::size_t kPixelsPerStep = std::size_t(1) << 20;

struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    char error[200] = {};
    bool keepMetadata = true;
    std::vector<PngChunk>* chunks = nullptr;
    MetadataBudget budget;
    bool metadataOverLimit = false; // a chunk libpng would not hold: kept, it would be lost
    ~PngRead() {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        if (file != nullptr)
            std::fclose(file);
    }
};

void onError(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    std::snprintf(r->error, sizeof r->error, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    // libpng's words for a chunk past limitPNGMetadata's size, which it then skips.
    if (isProfileOverLimit(png, message) || std::strstr(message, "exceeds memory limits") != nullptr)
        r->metadataOverLimit = true;
}

// Every ancillary chunk that libpng does not read itself comes here, counts into the picture's
// budget and is kept or dropped. Unknown critical chunks are left to libpng, which refuses them.
int readChunk(png_structp png, png_unknown_chunkp chunk) {
    if ((chunk->name[0] & 0x20) == 0)
        return 0;
    auto* r = static_cast<PngRead*>(png_get_user_chunk_ptr(png));
    const bool keep = carried(chunk->name, r->keepMetadata);
    if (!r->budget.take(keep ? chunk->size : 0))
        return -1;
    if (keep) {
        try {
            PngChunk& kept = r->chunks->emplace_back();
            std::memcpy(kept.name, chunk->name, 4);
            kept.data.assign(chunk->data, chunk->data + chunk->size);
            kept.location = chunk->location;
        } catch (...) {
            return -1;
        }
    }
    return 1;
}

struct Header {
    png_uint_32 width = 0, height = 0;
    int passes = 1;
    std::size_t rowBytes = 0;
};

// Reads up to the first image data and sets up the expansion to 8-bit RGBA.
bool readHeader(PngRead& r, Header& h) {
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_set_benign_errors(r.png, 1);
    png_init_io(r.png, r.file);
    limitPNGMetadata(r.png);
    png_set_read_user_chunk_fn(r.png, &r, readChunk);
    // Every ancillary chunk but tRNS reaches readChunk as stored: none is inflated.
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_IF_SAFE, nullptr, 0);
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_IF_SAFE, kKnownChunks, kKnownChunkCount);
    png_read_info(r.png, r.info);

    int depth = 0, type = 0;
    png_get_IHDR(r.png, r.info, &h.width, &h.height, &depth, &type, nullptr, nullptr, nullptr);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(r.png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(r.png);
    if (png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha(r.png);
    if (depth == 16)
        png_set_scale_16(r.png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(r.png);
    png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
    h.passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    h.rowBytes = png_get_rowbytes(r.png, r.info);
    return true;
}

bool readRows(PngRead& r, png_bytepp rows, png_uint_32 count) {
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_read_rows(r.png, rows, nullptr, count);
    return true;
}

// Reads the chunks after the image data into the same record.
bool readEnd(PngRead& r) {
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_read_end(r.png, r.info);
    return true;
}

// Width times height from the header, read before libpng, which would go on to the next chunks
// first; 0 when the file does not begin like a PNG (libpng then says what is wrong with it).
std::int64_t headerPixels(std::FILE* file) {
    unsigned char header[24];
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::rewind(file);
    if (!read || std::memcmp(header, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return 0;
    return static_cast<std::int64_t>(png_get_uint_32(header + 16)) * png_get_uint_32(header + 20);
}

double gammaOf(const std::vector<PngChunk>& chunks) {
    double gamma = 0;
    for (const PngChunk& chunk : chunks) {
        if (std::strcmp(chunk.name, "sRGB") == 0)
            return 0;
        if (std::strcmp(chunk.name, "gAMA") == 0 && chunk.data.size() == 4) {
            const std::uint32_t scaled = std::uint32_t{chunk.data[0]} << 24 |
                                         std::uint32_t{chunk.data[1]} << 16 |
                                         std::uint32_t{chunk.data[2]} << 8 | chunk.data[3];
            // libimagequant takes gammas up to 1 (linear); others are not meant for screens.
            if (scaled > 0 && scaled <= 100000)
                gamma = scaled / 100000.0;
        }
    }
    return gamma;
}

} // namespace

RGBAPngReader::Result RGBAPngReader::read(const std::string& path, bool keepMetadata,
                                          const std::function<bool(float)>& progress) {
    PngRead r;
    r.keepMetadata = keepMetadata;
    r.chunks = &chunks_;
    const std::u16string widePath = os::fromNativePath(path);
    r.file = os::openFile(widePath, "rb");
    os::FileInfo info;
    const int openError = errno;
    if (r.file == nullptr || os::fileInfo(widePath, info) != os::ERROR_SUCCESS_) {
        failure_ =
            "cannot be opened: " + qvutils::toUTF8(os::errnoText(r.file == nullptr ? openError : errno));
        return kCannotOpen;
    }
    fileSize_ = info.size;
    if (const std::int64_t pixels = headerPixels(r.file); pixels > FastImage::kMaxPixels) {
        failure_ = "the picture has " + std::to_string(pixels) + " pixels, more than " +
                   std::to_string(FastImage::kMaxPixels);
        return kTooLarge;
    }
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, onError, onWarning);
    if (r.png != nullptr)
        r.info = png_create_info_struct(r.png);
    if (r.png == nullptr || r.info == nullptr) {
        failure_ = "out of memory";
        return kOutOfMemory;
    }

    // A picture past its metadata budget fails as a damaged one would, with the budget's reason.
    auto damaged = [this, &r] {
        if (r.budget.exceeded() || r.metadataOverLimit) {
            failure_ = qvutils::toUTF8(r.budget.exceeded() ? r.budget.refusal() : MetadataBudget::kTooLarge);
            return kMetadataOverLimit;
        }
        failure_ = std::string("not a readable PNG file: ") + r.error;
        return kDamaged;
    };
    Header h;
    if (!readHeader(r, h) || r.metadataOverLimit)
        return damaged();
    const std::int64_t pixelCount = static_cast<std::int64_t>(h.width) * h.height;
    if (h.rowBytes != std::size_t{h.width} * 4) {
        failure_ = "not a readable PNG file: unexpected row layout";
        return kDamaged;
    }

    std::vector<png_bytep> rows;
    try {
        pixels_.reset(new std::uint8_t[static_cast<std::size_t>(pixelCount) * 4]);
        rows.resize(h.height);
    } catch (const std::bad_alloc&) {
        failure_ = "out of memory for " + std::to_string(pixelCount) + " pixels";
        return kOutOfMemory;
    }
    for (png_uint_32 y = 0; y < h.height; ++y)
        rows[y] = pixels_.get() + std::size_t{y} * h.rowBytes;

    const png_uint_32 step = static_cast<png_uint_32>(
        std::max<std::size_t>(1, kPixelsPerStep / std::max<png_uint_32>(h.width, 1)));
    const double totalRows = static_cast<double>(h.height) * h.passes;
    for (int pass = 0; pass < h.passes; ++pass) {
        for (png_uint_32 y = 0; y < h.height; y += step) {
            if (progress &&
                !progress(static_cast<float>((pass * double(h.height) + y) * 100.0 / totalRows))) {
                failure_ = "cancelled";
                return kCancelled;
            }
            if (!readRows(r, rows.data() + y, std::min(step, h.height - y)))
                return damaged();
        }
    }
    if (!readEnd(r) || r.metadataOverLimit)
        return damaged();
    width_ = static_cast<int>(h.width);
    height_ = static_cast<int>(h.height);
    gamma_ = gammaOf(chunks_);
    return kRead;
}

} // namespace qvng
