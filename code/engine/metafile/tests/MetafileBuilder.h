// Builds small EMF and WMF files in memory for tests: a header, state records, drawing records and
// bitmap records around a device-independent bitmap.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace metafiletest {

using Bytes = std::string;

// Low byte first. Bits above the 16th are dropped, so a negative coordinate becomes its two's
// complement word: -40 is written as D8 FF.
inline void put16(Bytes& b, std::uint32_t v) {
    b.push_back(char(v & 0xFF));
    b.push_back(char((v >> 8) & 0xFF));
}
// Low word first, which makes the whole value little-endian: 0x9AC6CDD7 is written as D7 CD C6 9A.
inline void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A bottom-up device-independent bitmap: 40-byte header, colour table, rows padded to 4 bytes.
// Pixel (x, y) of a true-colour bitmap is (x * 5, y * 7, 100) in red, green, blue.
struct Dib {
    Bytes bytes;
    std::uint32_t infoBytes = 0; // header and colour table
    int width = 0;
    int height = 0;
};

// The image size only goes into the header and does not change the pixel data, so a test can claim
// more bytes than there are. For 8 bits or fewer, a colour count of 0 gives the full palette: 256
// entries, 1024 bytes, at 8 bits.
inline Dib makeDib(int width, int height, int bitCount = 24, std::uint32_t coloursUsed = 0, std::uint32_t imageSize = 0) {
    Bytes header;
    put32(header, 40);
    put32(header, std::uint32_t(width));
    put32(header, std::uint32_t(height));
    put16(header, 1);
    put16(header, std::uint32_t(bitCount));
    put32(header, 0);
    put32(header, imageSize);
    put32(header, 2835);
    put32(header, 2835);
    put32(header, coloursUsed);
    put32(header, 0);
    Bytes palette;
    if (bitCount <= 8) {
        const std::uint32_t entries = coloursUsed != 0 ? coloursUsed : (1u << bitCount);
        // Each component wraps at 256. Entry 100 holds 300, 500 and 700 cut to 44, 244 and 188,
        // followed by a zero byte.
        for (std::uint32_t i = 0; i < entries; ++i)
            put32(palette, (i * 3 & 0xFF) | (i * 5 & 0xFF) << 8 | (i * 7 & 0xFF) << 16);
    }
    // Rounds the row up to whole 32-bit units: 40 pixels of 24 bits take 120 bytes, 41 pixels take
    // 124 instead of 123.
    const int rowBytes = (width * bitCount + 31) / 32 * 4;
    Bytes pixels;
    // Starts with the bottom row, because the positive height in the header means bottom-up
    // storage.
    for (int row = height - 1; row >= 0; --row) {
        Bytes line;
        for (int x = 0; x < width; ++x) {
            if (bitCount == 24) {
                // The bytes of a pixel are stored as blue, green, red.
                line.push_back(char(100));
                line.push_back(char(row * 7));
                line.push_back(char(x * 5));
            } else if (bitCount == 8) {
                line.push_back(char((x + row) & 0xFF));
            }
        }
        // Adds the row padding. For bit counts other than 8 and 24 no pixels were written, so the
        // whole row is zeros.
        line.resize(std::size_t(rowBytes), '\0');
        pixels += line;
    }
    return Dib{header + palette + pixels, std::uint32_t(header.size() + palette.size()), width, height};
}

// Collects finished records in call order; build() puts the header before them and the end record
// after them. The adding methods return the object so that calls can be chained.
struct Emf {
    std::int32_t bounds[4] = {0, 0, 39, 29}; // inclusive device bounds
    std::vector<Bytes> records;

    Emf& record(std::uint32_t type, std::initializer_list<std::int32_t> params) {
        // The size field counts bytes and includes the 8 bytes of type and size: two parameters
        // make a record of 16.
        Bytes r;
        put32(r, type);
        put32(r, std::uint32_t(8 + 4 * params.size()));
        for (std::int32_t p : params)
            put32(r, std::uint32_t(p));
        records.push_back(r);
        return *this;
    }
    // Appends the bytes unchecked, which lets a test add a record whose size does not suit its
    // type.
    Emf& raw(const Bytes& r) {
        records.push_back(r);
        return *this;
    }
    // EMR_STRETCHDIBITS drawing `dib` (whose width and height are given) at the destination.
    Emf& stretchDIBits(const Dib& dib, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                       std::uint32_t rop = 0x00CC0020, std::uint32_t usage = 0, std::int32_t sourceWidth = 0) {
        // The fixed fields fill 80 bytes and the bitmap follows them directly. The offsets written
        // below count from the start of the record: for a 40 x 30 bitmap of 24 bits the
        // information is at 80 and the pixels are at 120.
        Bytes r;
        put32(r, 81);
        put32(r, std::uint32_t(80 + dib.bytes.size()));
        for (int i = 0; i < 4; ++i)
            put32(r, 0);
        for (std::int32_t v : {x, y, 0, 0, sourceWidth != 0 ? sourceWidth : dib.width, dib.height})
            put32(r, std::uint32_t(v));
        put32(r, 80);
        put32(r, dib.infoBytes);
        put32(r, 80 + dib.infoBytes);
        put32(r, std::uint32_t(dib.bytes.size()) - dib.infoBytes);
        put32(r, usage);
        put32(r, rop);
        put32(r, std::uint32_t(cx));
        put32(r, std::uint32_t(cy));
        records.push_back(r + dib.bytes);
        return *this;
    }
    // An EMF+ header comment; dual (flags bit 0) or EMF+ only.
    Emf& emfPlusComment(bool dual) {
        Bytes r;
        put32(r, 70);
        // 44 bytes in all: type and size, the data length, the signature and a 28-byte header
        // record. The data length covers only the last two, 32 bytes.
        put32(r, 8 + 4 + 4 + 28);
        put32(r, 4 + 28);
        put32(r, 0x2B464D45);
        put16(r, 0x4001);
        put16(r, dual ? 1 : 0);
        put32(r, 28);
        put32(r, 16);
        put32(r, 0xDBC01002);
        put32(r, 1);
        put32(r, 96);
        put32(r, 96);
        records.push_back(r);
        return *this;
    }
    Bytes build() const {
        // The records are joined first because the header states the total size.
        Bytes body;
        for (const Bytes& r : records)
            body += r;
        Bytes eof;
        put32(eof, 14);
        put32(eof, 20);
        put32(eof, 0);
        put32(eof, 16);
        put32(eof, 20);
        Bytes h;
        put32(h, 1);
        put32(h, 88);
        for (std::int32_t v : bounds)
            put32(h, std::uint32_t(v));
        for (int i = 0; i < 4; ++i)
            put32(h, 0);
        put32(h, 0x464D4520);
        put32(h, 0x10000);
        put32(h, std::uint32_t(88 + body.size() + eof.size()));
        // The count includes the header and the end record.
        put32(h, std::uint32_t(records.size() + 2));
        put16(h, 1);
        put16(h, 0);
        for (int i = 0; i < 3; ++i)
            put32(h, 0);
        put32(h, 1024);
        put32(h, 768);
        put32(h, 320);
        put32(h, 240);
        return h + body + eof;
    }
};

struct Wmf {
    bool placeable = true;
    std::vector<Bytes> records;

    // Parameters are 16-bit words in file order.
    Wmf& record(std::uint16_t function, std::initializer_list<std::int32_t> params) {
        // The size field counts 16-bit words, three of them for the size itself and the function:
        // two parameters make a record of 5 words.
        Bytes r;
        put32(r, std::uint32_t(3 + params.size()));
        put16(r, function);
        for (std::int32_t p : params)
            put16(r, std::uint32_t(p) & 0xFFFF);
        records.push_back(r);
        return *this;
    }
    Wmf& windowOrg(int x, int y) { return record(0x020B, {y, x}); }
    Wmf& windowExt(int x, int y) { return record(0x020C, {y, x}); }
    // META_STRETCHDIB drawing the whole bitmap at the destination.
    Wmf& stretchDIB(const Dib& dib, int x, int y, int cx, int cy, std::uint32_t rop = 0x00CC0020,
                    std::uint16_t usage = 0) {
        Bytes r;
        // The division is exact, because makeDib pads its rows to 4 bytes. A 40 x 30 bitmap of 24
        // bits has 3640 bytes, so the record is 3668 bytes or 1834 words.
        put32(r, std::uint32_t((6 + 4 + 2 + 16 + dib.bytes.size()) / 2));
        put16(r, 0x0F43);
        put32(r, rop);
        put16(r, usage);
        // Source height, width, y and x, then the same four for the destination, in the order in
        // which WMFReader reads them.
        for (int v : {dib.height, dib.width, 0, 0, cy, cx, y, x})
            put16(r, std::uint32_t(v) & 0xFFFF);
        records.push_back(r + dib.bytes);
        return *this;
    }
    Bytes build() const {
        Bytes body;
        for (const Bytes& r : records)
            body += r;
        put32(body, 3);
        put16(body, 0);
        Bytes h;
        // 22 bytes. WMFReader looks only at the first four, so the zero in the last field does no
        // harm there.
        if (placeable) {
            put32(h, 0x9AC6CDD7);
            put16(h, 0);
            for (int v : {0, 0, 40, 30})
                put16(h, std::uint32_t(v));
            put16(h, 1440);
            put32(h, 0);
            put16(h, 0);
        }
        put16(h, 1);
        put16(h, 9);
        put16(h, 0x0300);
        // Counts words from the 18-byte standard header on, without the placeable one, which
        // WMFReader adds itself.
        put32(h, std::uint32_t((18 + body.size()) / 2));
        put16(h, 0);
        put32(h, 0);
        put16(h, 0);
        return h + body;
    }
};

} // namespace metafiletest
