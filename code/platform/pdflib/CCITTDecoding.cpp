// Only this file of the layer talks to libtiff: the fax data is wrapped in a one-strip TIFF in
// memory, which libtiff's Group 3 and 4 decoders read.
#include <algorithm>
#include <cstdarg>
#include <cstring>

#include <tiffio.h>

#include "platform/pdflib/Error.h"
#include "platform/pdflib/ImageCodecs_p.h"

namespace pdflib::detail {

namespace {

struct MemoryFile {
    std::string bytes;
    toff_t position = 0;
};

// Gives out at most what is left, so a read near the end is short and one at or past it returns 0.
// With 140 bytes and the position at 134, a request for 100 gets 6.
tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (size < 0 || file->position >= file->bytes.size())
        return 0;
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(size), file->bytes.size() - file->position);
    std::memcpy(buffer, file->bytes.data() + file->position, n);
    file->position += n;
    return static_cast<tmsize_t>(n);
}
tmsize_t writeProc(thandle_t, void*, tmsize_t) {
    return 0;
}
// The offset is unsigned, so a backward seek arrives as a huge value and the sum wraps round to
// the right place. A position past the end is accepted; readProc then returns 0.
toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    const toff_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->bytes.size() : 0;
    file->position = base + offset;
    return file->position;
}
// Nothing to release: the MemoryFile belongs to decodeCCITT.
int closeProc(thandle_t) {
    return 0;
}
toff_t sizeProc(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->bytes.size();
}

// Nothing goes to stderr; a failed read reports itself through its result.
int onMessage(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// A little-endian TIFF with one IFD describing the fax data that follows it.
std::string wrapInTIFF(std::string_view data, const CCITTParameters& p, std::uint32_t rows) {
    const bool group4 = p.k < 0;
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    constexpr std::uint16_t kShort = 3, kLong = 4;
    constexpr std::uint32_t kEntries = 10;
    // Header, entry count, ten 12-byte entries and the offset of a next IFD: 8 + 2 + 120 + 4 =
    // 134, where the fax data starts. This sum must match what is written below, or the strip
    // would be read from the wrong byte.
    constexpr std::uint32_t kDataOffset = 8 + 2 + kEntries * 12 + 4;
    // TIFF wants entries in ascending tag order, so a new one goes in by its tag. A negative k
    // picks Group 4; zero and positive values pick Group 3, and the last entry is 1 only for a
    // positive k.
    const Entry entries[kEntries] = {
        {256, kLong, static_cast<std::uint32_t>(p.columns)},
        {257, kLong, rows},
        {258, kShort, 1},
        {259, kShort, group4 ? 4u : 3u},
        {262, kShort, 0}, // min-is-white: the decoders write white runs as 0
        {273, kLong, kDataOffset},
        {277, kShort, 1},
        {278, kLong, rows},
        {279, kLong, static_cast<std::uint32_t>(data.size())},
        {static_cast<std::uint16_t>(group4 ? 293 : 292), kLong, p.k > 0 ? 1u : 0u},
    };
    std::string tiff = "II*";
    tiff += '\0';
    put32(tiff, 8);
    put16(tiff, kEntries);
    for (const Entry& e : entries) {
        put16(tiff, e.tag);
        put16(tiff, e.type);
        put32(tiff, 1);
        // A short fills the first half of the four-byte value field; the padding keeps the entry
        // at 12 bytes.
        if (e.type == kShort) {
            put16(tiff, static_cast<std::uint16_t>(e.value));
            put16(tiff, 0);
        } else {
            put32(tiff, e.value);
        }
    }
    put32(tiff, 0);
    tiff.append(data);
    return tiff;
}

struct TiffHandle {
    TIFF* tif = nullptr;
    ~TiffHandle() {
        if (tif)
            TIFFClose(tif);
    }
};

} // namespace

std::string decodeCCITT(std::string_view data, const CCITTParameters& p, std::size_t maxBytes) {
    // Columns, rows and the data size all go into 32-bit TIFF fields, so they are bounded before
    // the casts. A row count of 0 is refused: the caller must know the height.
    if (p.columns <= 0 || p.columns > (1 << 20) || p.rows <= 0 || p.rows > (1 << 24) ||
        data.size() > 0xFFFFFFF0u)
        throw Error(kErrorDamaged, "fax image size out of range");
    // Rows are padded to whole bytes: 1728 columns take 216 bytes, 1730 take 217. The total is
    // checked before anything is allocated for it.
    const std::size_t rowBytes = (static_cast<std::size_t>(p.columns) + 7) / 8;
    const std::uint64_t total = std::uint64_t(rowBytes) * static_cast<std::uint64_t>(p.rows);
    if (total > maxBytes)
        throw Error(kErrorLimit, "fax image larger than allowed");

    MemoryFile file;
    file.bytes = wrapInTIFF(data, p, static_cast<std::uint32_t>(p.rows));
    // Declared after file so that it is destroyed first: TIFFClose still has the callbacks and
    // their MemoryFile to work with, also when an Error is thrown.
    TiffHandle handle;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        throw Error(kErrorLimit, "out of memory");
    TIFFOpenOptionsSetErrorHandlerExtR(options, onMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onMessage, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(maxBytes) + 4096);
    // The "m" in the mode turns memory mapping off, which is why the map and unmap callbacks can
    // be null.
    handle.tif = TIFFClientOpenExt("fax", "rm", &file, readProc, writeProc, seekProc, closeProc, sizeProc,
                                   nullptr, nullptr, options);
    TIFFOpenOptionsFree(options);
    if (!handle.tif)
        throw Error(kErrorDamaged, "fax data cannot be read");
    // Has to be set after opening and before the strip is read, since it changes where the decoder
    // looks for the start of a row.
    if (p.encodedByteAlign)
        TIFFSetField(handle.tif, TIFFTAG_FAXMODE, FAXMODE_BYTEALIGN);

    // Starts zeroed, so samples the decoder leaves untouched count as white.
    std::string samples(static_cast<std::size_t>(total), '\0');
    if (TIFFReadEncodedStrip(handle.tif, 0, samples.data(), static_cast<tmsize_t>(total)) < 0)
        throw Error(kErrorDamaged, "fax data cannot be decoded");
    // PDF's 0 is black unless /BlackIs1; the decoder wrote black as 1.
    if (!p.blackIs1)
        for (char& byte : samples)
            byte = static_cast<char>(~byte);
    return samples;
}

} // namespace pdflib::detail
