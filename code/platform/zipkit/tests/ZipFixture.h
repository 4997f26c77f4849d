// Builds small zip archives byte by byte for tests, with full control over raw names, flags,
// methods, times and data descriptors (which no library writer offers at once).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

namespace zipfixture {

struct Entry {
    std::string name; // raw bytes as stored
    std::string data; // uncompressed
    int method = 8;   // 0 stored, 8 deflated
    std::uint16_t flags = 0;
    bool descriptor = false; // sizes in a trailing data descriptor (flag bit 3 is set for it)
    std::uint16_t dosTime = (10 << 11) | (15 << 5) | 15;
    std::uint16_t dosDate = ((2020 - 1980) << 9) | (6 << 5) | 15;
    std::uint32_t externalAttributes = 0;
    std::uint16_t versionMadeBy = 20; // the high byte names the host system (3 Unix)
    std::string extra = {};           // extra field, in the local and the central header
    int localMethod = -1; // the method the local header names, when it is to differ
};


inline std::string deflateRaw(const std::string& in) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, in.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline void put16(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}
inline std::uint16_t get16(const std::string& s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}
inline std::uint32_t get32(const std::string& s, std::size_t at) { return get16(s, at) | (std::uint32_t(get16(s, at + 2)) << 16); }

// The extended timestamp extra field ("UT") with the modification time (seconds since 1970).
inline std::string extendedTimestamp(std::uint32_t mtime) {
    std::string field;
    put16(field, 0x5455);
    put16(field, 5);
    field.push_back(1);
    put32(field, mtime);
    return field;
}

inline std::string build(const std::vector<Entry>& entries) {
    std::string out, central;
    for (const auto& e : entries) {
        const std::string body = e.method == 8 ? deflateRaw(e.data) : e.data;
        const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        const std::uint16_t flags = static_cast<std::uint16_t>(e.flags | (e.descriptor ? 8 : 0));
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034B50);
        put16(out, 20);
        put16(out, flags);
        put16(out, static_cast<std::uint32_t>(e.localMethod >= 0 ? e.localMethod : e.method));
        put16(out, e.dosTime);
        put16(out, e.dosDate);
        put32(out, e.descriptor ? 0 : crc);
        put32(out, e.descriptor ? 0 : static_cast<std::uint32_t>(body.size()));
        put32(out, e.descriptor ? 0 : static_cast<std::uint32_t>(e.data.size()));
        put16(out, static_cast<std::uint32_t>(e.name.size()));
        put16(out, static_cast<std::uint32_t>(e.extra.size()));
        out += e.name;
        out += e.extra;
        out += body;
        if (e.descriptor) {
            put32(out, 0x08074B50);
            put32(out, crc);
            put32(out, static_cast<std::uint32_t>(body.size()));
            put32(out, static_cast<std::uint32_t>(e.data.size()));
        }
        put32(central, 0x02014B50);
        put16(central, e.versionMadeBy);
        put16(central, 20);
        put16(central, flags);
        put16(central, static_cast<std::uint32_t>(e.method));
        put16(central, e.dosTime);
        put16(central, e.dosDate);
        put32(central, crc);
        put32(central, static_cast<std::uint32_t>(body.size()));
        put32(central, static_cast<std::uint32_t>(e.data.size()));
        put16(central, static_cast<std::uint32_t>(e.name.size()));
        put16(central, static_cast<std::uint32_t>(e.extra.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, e.externalAttributes);
        put32(central, offset);
        central += e.name;
        central += e.extra;
    }
    const std::uint32_t cdOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, cdOffset);
    put16(out, 0);
    return out;
}

// General-purpose flags of every local header, in file order, walking from the first one.
inline std::vector<std::uint16_t> localFlags(const std::string& zip) {
    std::vector<std::uint16_t> flags;
    std::size_t pos = 0;
    while (pos + 30 <= zip.size() && get32(zip, pos) == 0x04034B50) {
        const std::uint16_t f = get16(zip, pos + 6);
        flags.push_back(f);
        if (f & 8)
            break; // sizes unknown from here on
        pos += 30 + get16(zip, pos + 26) + get16(zip, pos + 28) + get32(zip, pos + 18);
    }
    return flags;
}

} // namespace zipfixture
