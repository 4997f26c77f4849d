/*
 * Writes small files that unfold into a lot of decoding work: a progressive JPEG with a chosen
 * number of scans, and PNGs or zlib streams of zeros. Both kinds are made by repeating bytes that
 * a real encoder produced once, so even huge ones cost little to make. The JPEG repeats its last
 * scan; the zlib stream repeats one compressed block and gets its checksum by calculation.
 * writeZeroPng wraps such a stream in PNG chunks.
 */
#include "HostilePictures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

namespace hostilepictures {

namespace {

std::string bigEndian32(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string progressiveGrey(int width, int height) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err); // a failure here is a broken test set-up: libjpeg exits
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width), 128);
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, rows, 1);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    // jpeg_mem_dest allocated this buffer with malloc and leaves freeing it to the caller.
    std::free(out);
    return bytes;
}

// Where the last scan's header begins: the last start-of-scan marker. libjpeg stuffs every 0xFF of
// entropy-coded data, so 0xFF 0xDA is a marker wherever it appears after the header.
std::size_t lastScan(const std::string& jpeg) {
    const std::size_t at = jpeg.rfind("\xFF\xDA");
    if (at == std::string::npos)
        throw std::runtime_error("no scan in the JPEG");
    return at;
}

// Feeds one piece to a running stream, whose window carries over from call to call. The additional
// 1024 bytes leave room for the headers and flush marks of data that does not shrink.
std::string deflated(z_stream& z, const std::string& input, int flush) {
    std::string out(input.size() + 1024, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
}

} // namespace

std::string manyScanJpeg(int width, int height, int scans) {
    const std::string base = progressiveGrey(width, height);
    const std::size_t last = lastScan(base);
    const std::size_t end = base.size() - 2; // the end-of-image marker
    const std::string scan = base.substr(last, end - last);
    std::string jpeg = base.substr(0, end);
    int count = 0;
    // Counts the scans the encoder made, since they are part of the number asked for. When there
    // are already that many, none is added and none is taken away.
    for (std::size_t at = jpeg.find("\xFF\xDA"); at != std::string::npos; at = jpeg.find("\xFF\xDA", at + 2))
        ++count;
    jpeg.reserve(jpeg.size() + scan.size() * static_cast<std::size_t>(std::max(scans - count, 0)) + 2);
    for (; count < scans; ++count)
        jpeg += scan;
    return jpeg + "\xFF\xD9";
}

// The first 64 KiB of zeros are compressed together with the prefix. The second piece then sees
// only zeros in the 32 KiB window, so its block is valid after any further piece as well. The sync
// flush ends each block on a whole byte, which lets blocks be joined as strings.
std::string zeroZlibStream(const std::string& prefix, std::uint64_t zeros) {
    constexpr std::size_t kPiece = 1 << 16;
    if (zeros < kPiece)
        throw std::invalid_argument("at least 64 KiB of zeros");
    z_stream z{};
    deflateInit(&z, 9);
    std::string stream = deflated(z, prefix + std::string(kPiece, '\0'), Z_SYNC_FLUSH);
    const std::string block = deflated(z, std::string(kPiece, '\0'), Z_SYNC_FLUSH);
    stream.reserve(stream.size() + block.size() * (zeros / kPiece));
    // Counts the zeros reached after each block, the first piece included. For 200000 zeros it
    // adds a block at 131072 and at 196608, and the remaining 3392 are compressed below.
    for (std::uint64_t done = 2 * kPiece; done <= zeros; done += kPiece)
        stream += block;
    if (const std::size_t rest = static_cast<std::size_t>(zeros % kPiece); rest > 0)
        stream += deflated(z, std::string(rest, '\0'), Z_SYNC_FLUSH);
    std::string end = deflated(z, {}, Z_FINISH);
    deflateEnd(&z);
    // The checksum of the whole: zeros add the running sum once per byte to its upper half.
    const uLong head = adler32(1, reinterpret_cast<const Bytef*>(prefix.data()), static_cast<uInt>(prefix.size()));
    // The stream's own checksum misses the repeated blocks, so it is replaced. With an empty
    // prefix and 65536 zeros, a is 1 and b is 65536 modulo 65521 = 15, which gives 0x000F0001.
    const std::uint64_t a = head & 0xFFFF, b = ((head >> 16) + zeros % 65521 * a) % 65521;
    end.replace(end.size() - 4, 4, bigEndian32(static_cast<std::uint32_t>(b << 16 | a)));
    return stream + end;
}

// The length counts the data alone, while the CRC covers the type as well.
std::string pngChunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return bigEndian32(static_cast<std::uint32_t>(data.size())) + body + bigEndian32(static_cast<std::uint32_t>(crc));
}

void writeZeroPng(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, int channels,
                  const std::string& extra) {
    const char colourType = channels == 3 ? 2 : 0;
    const std::string header =
        bigEndian32(width) + bigEndian32(height) + std::string{8, colourType} + std::string(3, '\0');
    // Each row has a filter byte in front: 1000 by 1000 in three channels makes 3001 * 1000 =
    // 3001000 zeros. Pictures below 64 KiB make zeroZlibStream throw.
    const std::string data = zeroZlibStream({}, (std::uint64_t{width} * static_cast<unsigned>(channels) + 1) * height);
    std::ofstream out(path, std::ios::binary);
    out << "\x89PNG\r\n\x1a\n" << pngChunk("IHDR", header) << extra;
    // Readers join the IDAT chunks into one stream, so it may be cut at any byte.
    constexpr std::size_t kChunk = 1 << 20;
    for (std::size_t at = 0; at < data.size(); at += kChunk)
        out << pngChunk("IDAT", data.substr(at, kChunk));
    out << pngChunk("IEND", {});
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace hostilepictures
