/*
 * Streams a synthetic RGB picture to disk as a PNG, holding one row and one block of compressed
 * output in memory rather than the whole picture. Each row is generated, deflated into a single
 * zlib stream that runs across all rows, and whatever output appears is wrapped at once as an IDAT
 * chunk. The signature and IHDR must come first, and IEND only after the stream has been finished.
 */
#include "GradientPng.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

namespace fileopttest {

namespace {

// Lengths and checksums are stored high byte first. The CRC covers the type and the data but not
// the length.
void putChunk(std::ofstream& out, const char* type, const unsigned char* data, std::size_t size) {
    const unsigned char length[4] = {static_cast<unsigned char>(size >> 24),
                                     static_cast<unsigned char>(size >> 16),
                                     static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size)};
    out.write(reinterpret_cast<const char*>(length), 4);
    out.write(type, 4);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) // zlib answers 0 for no buffer
        crc = crc32_z(crc, data, size);
    const unsigned char sum[4] = {static_cast<unsigned char>(crc >> 24),
                                  static_cast<unsigned char>(crc >> 16), static_cast<unsigned char>(crc >> 8),
                                  static_cast<unsigned char>(crc)};
    out.write(reinterpret_cast<const char*>(sum), 4);
}

} // namespace

void writeGradientPng(const std::filesystem::path& path, int width, int height) {
    std::ofstream out(path, std::ios::binary);
    out.write("\x89PNG\r\n\x1a\n", 8);
    // Width 12000 becomes the bytes 0, 0, 46, 224. The tail means 8 bits a sample, RGB, not
    // interlaced.
    const unsigned char header[13] = {static_cast<unsigned char>(width >> 24),
                                      static_cast<unsigned char>(width >> 16),
                                      static_cast<unsigned char>(width >> 8),
                                      static_cast<unsigned char>(width),
                                      static_cast<unsigned char>(height >> 24),
                                      static_cast<unsigned char>(height >> 16),
                                      static_cast<unsigned char>(height >> 8),
                                      static_cast<unsigned char>(height),
                                      8,
                                      2,
                                      0,
                                      0,
                                      0};
    putChunk(out, "IHDR", header, sizeof header);

    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK)
        throw std::runtime_error("deflateInit");
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3 + 1);
    std::vector<unsigned char> compressed(1 << 20);
    // Runs deflate until it wants more input (or, finishing, until the stream ends).
    auto pump = [&](int flush) {
        int r = Z_OK;
        do {
            z.next_out = compressed.data();
            z.avail_out = static_cast<uInt>(compressed.size());
            r = deflate(&z, flush);
            // Deflate often buffers a row without producing output, and no empty chunk is written
            // then.
            if (const std::size_t made = compressed.size() - z.avail_out; made > 0)
                putChunk(out, "IDAT", compressed.data(), made);
        } while (flush == Z_FINISH ? r != Z_STREAM_END : z.avail_out == 0);
    };
    for (int y = 0; y < height; ++y) {
        // Filter type None: the row's samples are stored unchanged.
        row[0] = 0;
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &row[1 + static_cast<std::size_t>(x) * 3];
            // The cast wraps past 255: at width 12000, x = 11999 gives 254 + 6 = 260, stored as 4.
            p[0] = static_cast<unsigned char>(x * 255 / width + (x & 3) * 2);
            p[1] = static_cast<unsigned char>(y * 255 / height + (y & 3) * 2);
            // Tiles of 16 by 16 pixels share a value: x = 40, y = 16 gives 2 ^ 1 = 3.
            p[2] = static_cast<unsigned char>(((x >> 4) ^ (y >> 4)) & 0x7F);
        }
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        // Must take in the whole row before returning, since the next pass overwrites the buffer.
        pump(Z_NO_FLUSH);
    }
    pump(Z_FINISH);
    deflateEnd(&z);
    putChunk(out, "IEND", nullptr, 0);
    // Stream errors persist, so a failed open also surfaces here.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace fileopttest
