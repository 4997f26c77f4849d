// Every libpng call runs inside a small function that holds its own setjmp and nothing with a
// destructor. A failure to grow the output never crosses libpng: the write callback parks it and
// raises a libpng error, and it is thrown again once libpng has returned.
#include "engine/fileopt/png/PalettePngWriter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <exception>

#include <png.h>
#include <zlib.h>

#include "engine/images/PaletteDepth.h"

namespace qvng {

namespace {

constexpr std::size_t kPixelsPerStep = std::size_t(1) << 20;

// zlib's memory level sets how long its blocks are, and palette pictures compress best with
// different ones (measured on real pictures: 4 to 8, up to 3% apart). Each is tried on a sample of
// the rows, bands of kSampleBand rows spread over the picture (an eighth of it, but at least
// kMinSampleBytes, so that a small picture is tried whole, and at most kMaxSampleBytes), and the
// picture is compressed once, with the best; the first, the pngquant program's own, wins a tie.
// (Compressing the whole picture with each took 4 times as long.)
constexpr int kMemoryLevels[] = {5, 6, 8, 4};
constexpr std::uint32_t kSampleBand = 16;
constexpr std::size_t kMinSampleBytes = std::size_t(64) << 10;
constexpr std::size_t kMaxSampleBytes = std::size_t(1) << 20;
// One IDAT chunk per megabyte of compressed data rather than libpng's 8 KB.
constexpr std::size_t kIdatSize = std::size_t(1) << 20;

struct WriteState {
    std::string* bytes = nullptr;
    std::exception_ptr failure;
    char text[200] = {};
};

void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    std::snprintf(state->text, sizeof state->text, "%s", message);
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

void appendData(png_structp png, png_bytep data, std::size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    bool ok = false;
    try {
        state->bytes->append(reinterpret_cast<const char*>(data), length);
        ok = true;
    } catch (...) {
        state->failure = std::current_exception();
    }
    if (!ok)
        png_error(png, "out of memory");
}
void flushNothing(png_structp) {}

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    WriteState state;
    ~PngWrite() {
        if (png != nullptr)
            png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

// What the header step hands to libpng: everything prepared, nothing left to allocate.
struct Header {
    int width = 0, height = 0, bitDepth = 8;
    const png_color* palette = nullptr;
    int paletteCount = 0;
    const png_byte* alpha = nullptr;
    int alphaCount = 0;
    png_unknown_chunkp chunks = nullptr;
    int chunkCount = 0;
    int level = Z_BEST_COMPRESSION;
    int memoryLevel = 8;
};

bool writeHeader(PngWrite& w, const Header& h) {
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(h.width), static_cast<png_uint_32>(h.height),
                 h.bitDepth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(w.png, w.info, h.palette, h.paletteCount);
    if (h.alphaCount > 0)
        png_set_tRNS(w.png, w.info, h.alpha, h.alphaCount, nullptr);
    // Carried chunks are written whether or not they are safe to copy: the reader chose them.
    png_set_keep_unknown_chunks(w.png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
    if (h.chunkCount > 0)
        png_set_unknown_chunks(w.png, w.info, h.chunks, h.chunkCount);
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(w.png, h.level);
    png_set_compression_mem_level(w.png, h.memoryLevel);
    png_set_compression_buffer_size(w.png, kIdatSize);
    png_write_info(w.png, w.info);
    if (h.bitDepth < 8)
        png_set_packing(w.png);
    return true;
}

bool writeRows(PngWrite& w, png_bytepp rows, png_uint_32 count) {
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_write_rows(w.png, rows, count);
    return true;
}

bool writeEnd(PngWrite& w) {
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_write_end(w.png, w.info);
    return true;
}

// One complete encoding with the header's settings into bytes.
PalettePngWriter::Result encodeOnce(const Header& h, png_bytepp rows, std::string& bytes,
                                    std::string& failure, const std::function<bool(float)>& progress) {
    bytes.clear();
    PngWrite w;
    w.state.bytes = &bytes;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w.state, onError, onWarning);
    if (w.png != nullptr)
        w.info = png_create_info_struct(w.png);
    if (w.png == nullptr || w.info == nullptr)
        throw std::bad_alloc();
    png_set_write_fn(w.png, &w.state, appendData, flushNothing);

    auto failed = [&] {
        if (w.state.failure)
            std::rethrow_exception(w.state.failure);
        failure = std::string("cannot be encoded: ") + w.state.text;
        return PalettePngWriter::kFailed;
    };
    if (!writeHeader(w, h))
        return failed();
    const auto height = static_cast<png_uint_32>(h.height);
    const auto step = static_cast<png_uint_32>(
        std::max<std::size_t>(1, kPixelsPerStep / static_cast<std::size_t>(h.width)));
    for (png_uint_32 y = 0; y < height; y += step) {
        if (progress && !progress(static_cast<float>(y * 100.0 / height)))
            return PalettePngWriter::kCancelled;
        if (!writeRows(w, rows + y, std::min(step, height - y)))
            return failed();
    }
    if (!writeEnd(w))
        return failed();
    return PalettePngWriter::kWritten;
}

// The sampled rows as libpng hands them to zlib: a filter byte (none), then the indices packed
// at the bit depth, the first in the highest bits.
std::vector<unsigned char> sampleRows(const Header& h, png_bytepp rows) {
    const auto width = static_cast<std::size_t>(h.width);
    const std::size_t rowBytes = 1 + (width * static_cast<std::size_t>(h.bitDepth) + 7) / 8;
    const int perByte = 8 / h.bitDepth;
    const std::size_t total = rowBytes * static_cast<std::size_t>(h.height);
    const std::size_t wanted = std::clamp(total / 8, std::min(total, kMinSampleBytes), kMaxSampleBytes);
    const std::size_t every = std::max<std::size_t>(1, total / wanted);
    std::vector<unsigned char> sample;
    for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(h.height) && sample.size() + rowBytes <= kMaxSampleBytes;
         ++y) {
        if (y / kSampleBand % every != 0)
            continue;
        sample.push_back(0);
        const png_bytep row = rows[y];
        for (std::size_t x = 0; x < width; x += static_cast<std::size_t>(perByte)) {
            unsigned packed = 0;
            for (int i = 0; i < perByte; ++i) {
                const unsigned index = x + static_cast<std::size_t>(i) < width ? row[x + static_cast<std::size_t>(i)] : 0u;
                packed |= index << (8 - h.bitDepth * (i + 1));
            }
            sample.push_back(static_cast<unsigned char>(packed));
        }
    }
    return sample;
}

// What zlib makes of the bytes at the header's level with the memory level; 0 when it fails.
std::size_t compressedSize(const std::vector<unsigned char>& bytes, const Header& h, int memoryLevel) {
    z_stream z{};
    if (deflateInit2(&z, h.level, Z_DEFLATED, 15, memoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return 0;
    unsigned char out[1 << 16];
    z.next_in = const_cast<unsigned char*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = out;
        z.avail_out = sizeof out;
        status = deflate(&z, Z_FINISH);
    }
    const std::size_t size = status == Z_STREAM_END ? z.total_out : 0;
    deflateEnd(&z);
    return size;
}

int bestMemoryLevel(const Header& h, png_bytepp rows) {
    const std::vector<unsigned char> sample = sampleRows(h, rows);
    int best = kMemoryLevels[0];
    std::size_t bestSize = 0;
    for (const int level : kMemoryLevels) {
        const std::size_t size = compressedSize(sample, h, level);
        if (size != 0 && (bestSize == 0 || size < bestSize)) {
            best = level;
            bestSize = size;
        }
    }
    return best;
}

} // namespace

PalettePngWriter::Result PalettePngWriter::encode(const Picture& picture, bool fastCompression,
                                                  const std::function<bool(float)>& progress) {
    std::vector<png_color> colours;
    std::vector<png_byte> alpha;
    std::size_t alphaCount = 0;
    for (const Entry& e : picture.palette) {
        colours.push_back({e.r, e.g, e.b});
        alpha.push_back(e.a);
        if (e.a != 255)
            alphaCount = alpha.size();
    }
    std::vector<png_unknown_chunk> chunks;
    if (picture.chunks != nullptr) {
        for (const PngChunk& c : *picture.chunks) {
            png_unknown_chunk chunk{};
            std::copy(c.name, c.name + 5, chunk.name);
            chunk.data = const_cast<png_byte*>(c.data.data());
            chunk.size = c.data.size();
            chunk.location = c.location;
            chunks.push_back(chunk);
        }
    }
    Header h;
    h.width = picture.width;
    h.height = picture.height;
    h.bitDepth = paletteBitDepth(colours.size());
    h.palette = colours.data();
    h.paletteCount = static_cast<int>(colours.size());
    h.alpha = alpha.data();
    h.alphaCount = static_cast<int>(alphaCount);
    h.chunks = chunks.data();
    h.chunkCount = static_cast<int>(chunks.size());
    h.level = fastCompression ? Z_BEST_SPEED : Z_BEST_COMPRESSION;

    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = const_cast<png_bytep>(picture.indices + y * static_cast<std::size_t>(picture.width));

    h.memoryLevel = fastCompression ? kMemoryLevels[0] : bestMemoryLevel(h, rows.data());
    return encodeOnce(h, rows.data(), bytes_, failure_, progress);
}

} // namespace qvng
