/*
 * Walks a TIFF's directory chain with plain file reads. scan first calls readHeader, which sets
 * the byte order, the classic or BigTIFF layout and the file size that the later steps depend on,
 * then follows next offsets until zero, an unreadable directory or a repeat.
 */
#include "engine/fileopt/tiff/TIFFDirectoryScanner.h"

#include <set>

#include "platform/os/Files.h"

namespace qvng {

namespace {

// More pages than any real document has; a longer chain is treated as damage.
constexpr std::size_t kMaxDirectories = 65536;

} // namespace

TIFFDirectoryScanner::TIFFDirectoryScanner(const std::u16string& path) : file_(os::openFile(path, "rb")) {}

TIFFDirectoryScanner::~TIFFDirectoryScanner() {
    if (file_)
        std::fclose(file_);
}

bool TIFFDirectoryScanner::readAt(std::uint64_t offset, void* buffer, std::size_t count) {
    // The offset comes from the file and may exceed what the signed off_t can hold.
    if (offset > static_cast<std::uint64_t>(INT64_MAX) || ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(buffer, 1, count, file_) == count;
}

// Builds the value from single bytes, so the result does not depend on the host's order. The wider
// readers combine this one: big-endian 00 00 00 08 gives 0 << 16 | 8 = 8.
std::uint16_t TIFFDirectoryScanner::get16(const unsigned char* p) const {
    return swap_ ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

std::uint32_t TIFFDirectoryScanner::get32(const unsigned char* p) const {
    return swap_ ? (std::uint32_t{get16(p)} << 16 | get16(p + 2)) : (std::uint32_t{get16(p + 2)} << 16 | get16(p));
}

std::uint64_t TIFFDirectoryScanner::get64(const unsigned char* p) const {
    return swap_ ? (std::uint64_t{get32(p)} << 32 | get32(p + 4)) : (std::uint64_t{get32(p + 4)} << 32 | get32(p));
}

bool TIFFDirectoryScanner::readHeader(std::uint64_t& firstOffset) {
    unsigned char h[16];
    if (!file_ || ::fseeko(file_, 0, SEEK_END) != 0)
        return false;
    const off_t end = ::ftello(file_);
    if (end < 0 || !readAt(0, h, 8))
        return false;
    fileSize_ = static_cast<std::uint64_t>(end);
    // "EP" is the byte-order mark of an old little-endian variant.
    if ((h[0] == 'I' && h[1] == 'I') || (h[0] == 0x45 && h[1] == 0x50))
        swap_ = false;
    else if (h[0] == 'M' && h[1] == 'M')
        swap_ = true;
    else
        return false;
    // Needs swap_ already set, since the version is stored in the file's own byte order.
    const std::uint16_t version = get16(h + 2);
    if (version == 42) {
        bigTIFF_ = false;
        firstOffset = get32(h + 4);
        return true;
    }
    if (version == 43) {
        // BigTIFF: offset size 8, two reserved bytes, 8-byte first offset.
        if (get16(h + 4) != 8 || !readAt(8, h + 8, 8))
            return false;
        bigTIFF_ = true;
        firstOffset = get64(h + 8);
        return true;
    }
    return false;
}

bool TIFFDirectoryScanner::scan(std::uint64_t startOffset) {
    tagLists_.clear();
    // Stays set on each early return; only a chain that ends without a repeat or excess length
    // clears it.
    failed_ = true;
    std::uint64_t offset = 0;
    // The header is read even when startOffset replaces its offset, because the layout and byte
    // order come from it.
    if (!readHeader(offset))
        return false;
    if (startOffset != 0)
        offset = startOffset;

    // BigTIFF widens the directory count and next offset to 8 bytes and each entry to 20.
    const std::size_t countSize = bigTIFF_ ? 8 : 2;
    const std::size_t entrySize = bigTIFF_ ? 20 : 12;
    const std::size_t nextSize = bigTIFF_ ? 8 : 4;
    std::set<std::uint64_t> visited;
    std::vector<unsigned char> entries;
    while (offset != 0) {
        // The offset is recorded before reading, so a directory pointing to itself is caught on
        // the second pass. Lists gathered so far are kept.
        if (!visited.insert(offset).second || visited.size() > kMaxDirectories)
            return false;
        unsigned char buf[8];
        if (!readAt(offset, buf, countSize))
            break;
        const std::uint64_t count = bigTIFF_ ? get64(buf) : get16(buf);
        // A count larger than the rest of the file can hold is a read failure, checked before
        // anything is allocated for it.
        if (count > (fileSize_ - offset) / entrySize)
            break;
        entries.resize(static_cast<std::size_t>(count) * entrySize);
        // Continues from where readAt left the file position, right after the count; the next
        // offset is then read the same way.
        if (!entries.empty() && std::fread(entries.data(), 1, entries.size(), file_) != entries.size())
            break;
        std::vector<std::uint32_t> tags;
        tags.reserve(static_cast<std::size_t>(count));
        // The tag is the first two bytes of an entry in both layouts.
        for (std::size_t i = 0; i < count; ++i)
            tags.push_back(get16(&entries[i * entrySize]));
        // A next offset that cannot be read counts as zero, so this directory's tags are still
        // listed.
        std::uint64_t next = 0;
        if (std::fread(buf, 1, nextSize, file_) == nextSize)
            next = bigTIFF_ ? get64(buf) : get32(buf);
        tagLists_.push_back(std::move(tags));
        offset = next;
    }
    failed_ = false;
    return true;
}

} // namespace qvng
