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
// different ones (measured on real pictures: 4 to 8, up to 3% apart); up to kTrialPixels each is
// tried and the smallest file kept, beyond it (or when speed is asked for) the usual best one only.
constexpr int kMemoryLevels[] = {6, 8, 5, 4};
constexpr std::int64_t kTrialPixels = std::int64_t(16) << 20;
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

    const bool trials = !fastCompression && std::int64_t{picture.width} * picture.height <= kTrialPixels;
    const std::size_t count = trials ? std::size(kMemoryLevels) : 1;
    std::string candidate;
    bytes_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        h.memoryLevel = kMemoryLevels[i];
        const auto share = [&, i](float percent) {
            return !progress ||
                   progress((static_cast<float>(i) * 100.0f + percent) / static_cast<float>(count));
        };
        if (const Result r = encodeOnce(h, rows.data(), candidate, failure_, share); r != kWritten)
            return r;
        if (bytes_.empty() || candidate.size() < bytes_.size())
            bytes_.swap(candidate);
    }
    return kWritten;
}

} // namespace qvng
