// Reading a compound file: the header, the sector allocation table and its DIFAT chain.
#include "platform/olestorage/CompoundFile_p.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace olestorage::detail {

// Opens a compound file by building an Image step by step and handing its directory bytes to
// buildTree. The order matters: readHeader sets the sector size and count and lists the FAT
// sectors, readFat loads the table from them, and only then can the directory and mini FAT chains
// be followed. Sector reads go through readSectorBytes, which checks the number and adds the
// header's sector, and end in readFile. The first failing step ends the load and root is left
// alone until buildTree.
HRESULT Image::load(std::shared_ptr<FileHandle> file, std::shared_ptr<Node>& root) {
    auto image = std::make_shared<Image>();
    image->file_ = std::move(file);
    struct stat st {};
    if (::fstat(image->file_->fd, &st) != 0)
        return resultFromErrno(errno);
    if (S_ISDIR(st.st_mode))
        return STG_E_ACCESSDENIED;
    image->fileSize_ = static_cast<std::uint64_t>(st.st_size);

    std::vector<std::uint32_t> fatSectors;
    if (HRESULT hr = image->readHeader(fatSectors); hr != S_OK)
        return hr;
    if (HRESULT hr = image->readFat(fatSectors); hr != S_OK)
        return hr;

    std::vector<std::uint32_t> dirSectors;
    if (HRESULT hr = image->chainToEnd(image->firstDirSector_, dirSectors); hr != S_OK)
        return hr;
    // A start of ENDOFCHAIN gives an empty list with S_OK, so a file without a directory has to be
    // refused separately.
    if (dirSectors.empty())
        return STG_E_DOCFILECORRUPT;
    std::vector<std::uint8_t> dir(dirSectors.size() * image->sectorSize_);
    for (std::size_t i = 0; i < dirSectors.size(); ++i)
        if (HRESULT hr = image->readSectorBytes(dirSectors[i], 0, dir.data() + i * image->sectorSize_, image->sectorSize_);
            hr != S_OK)
            return hr;

    if (HRESULT hr = image->readMiniFat(); hr != S_OK)
        return hr;
    return image->buildTree(dir, root);
}

HRESULT Image::readHeader(std::vector<std::uint32_t>& fatSectors) {
    std::uint8_t h[512];
    // A file too short for the signature, or with another one, gets STG_E_FILEALREADYEXISTS;
    // STG_E_INVALIDHEADER is kept for files that do start with it. readFile fills a short header
    // with zeros, so the compare below reads defined bytes.
    if (fileSize_ < sizeof(kSignature))
        return STG_E_FILEALREADYEXISTS;
    if (HRESULT hr = readFile(0, h, sizeof h); hr != S_OK)
        return hr;
    if (std::memcmp(h, kSignature, sizeof kSignature) != 0)
        return STG_E_FILEALREADYEXISTS;
    if (fileSize_ < sizeof h)
        return STG_E_INVALIDHEADER;

    majorVersion_ = le16(h + 0x1A);
    std::uint16_t shift = le16(h + 0x1E);
    // Sectors may be 512 or 4096 bytes. The mini sector shift and the cutoff must match
    // kMiniSectorSize (1 << 6 = 64) and kMiniStreamCutoff, because the reading code uses those
    // constants.
    if (le16(h + 0x1C) != 0xFFFE || (shift != 9 && shift != 12) || le16(h + 0x20) != 6 ||
        le32(h + 0x38) != kMiniStreamCutoff)
        return STG_E_INVALIDHEADER;
    sectorSize_ = 1u << shift;
    // The header takes the first sector; a last sector cut short reads as zeros after the end.
    std::uint64_t sectors = fileSize_ > sectorSize_ ? (fileSize_ - sectorSize_ + sectorSize_ - 1) / sectorSize_ : 0;
    // A 1300-byte file with 512-byte sectors has 788 bytes after the header, hence 2 sectors. The
    // cap keeps ENDOFCHAIN, FREESECT and the other markers outside the valid numbers, so one range
    // check rejects them too.
    sectorCount_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(sectors, MAXREGSECT + 1ull));

    fatSectorCount_ = le32(h + 0x2C);
    firstDirSector_ = le32(h + 0x30);
    firstMiniFatSector_ = le32(h + 0x3C);
    firstDifatSector_ = le32(h + 0x44);
    difatSectorCount_ = le32(h + 0x48);
    // This also bounds the list below and the table readFat allocates by the size of the file.
    if (fatSectorCount_ == 0 || fatSectorCount_ > sectorCount_)
        return STG_E_DOCFILECORRUPT;

    // The header has room for 109 numbers: 0x4C + 4 * 109 is exactly 512.
    for (std::uint32_t i = 0; i < 109 && fatSectors.size() < fatSectorCount_; ++i)
        fatSectors.push_back(le32(h + 0x4C + 4 * i));

    // Further FAT sector numbers come from the DIFAT chain: each of its sectors holds
    // sectorSize/4 - 1 numbers and then the number of the next DIFAT sector.
    std::uint32_t perSector = sectorSize_ / 4 - 1;
    std::vector<std::uint8_t> buf(sectorSize_);
    std::vector<bool> seen(sectorCount_, false);
    std::uint32_t next = firstDifatSector_;
    // The FAT sector count drives the loop, not the DIFAT count. With 512-byte sectors, 300 FAT
    // sectors take 109 from the header, 127 from the first DIFAT sector and 64 from the second.
    while (fatSectors.size() < fatSectorCount_) {
        if (next >= sectorCount_ || seen[next])
            return STG_E_DOCFILECORRUPT;
        seen[next] = true;
        if (HRESULT hr = readSectorBytes(next, 0, buf.data(), sectorSize_); hr != S_OK)
            return hr;
        for (std::uint32_t i = 0; i < perSector && fatSectors.size() < fatSectorCount_; ++i)
            fatSectors.push_back(le32(buf.data() + 4 * i));
        // Checked only if another round is needed, so whatever ends the chain is not an error.
        next = le32(buf.data() + 4 * perSector);
    }
    for (std::uint32_t s : fatSectors)
        if (s >= sectorCount_)
            return STG_E_DOCFILECORRUPT;
    return S_OK;
}

HRESULT Image::readFat(const std::vector<std::uint32_t>& fatSectors) {
    std::uint32_t perSector = sectorSize_ / 4;
    fat_.assign(static_cast<std::size_t>(fatSectors.size()) * perSector, FREESECT);
    std::vector<std::uint8_t> buf(sectorSize_);
    for (std::size_t i = 0; i < fatSectors.size(); ++i) {
        if (HRESULT hr = readSectorBytes(fatSectors[i], 0, buf.data(), sectorSize_); hr != S_OK)
            return hr;
        // The table is indexed by sector number, so the FAT sectors must be taken in list order:
        // word 5 of the third one (i = 2) describes sector 2 * 128 + 5 = 261 when sectors have 512
        // bytes.
        for (std::uint32_t j = 0; j < perSector; ++j)
            fat_[i * perSector + j] = le32(buf.data() + 4 * j);
    }
    return S_OK;
}

HRESULT Image::readFile(std::uint64_t offset, void* buffer, std::size_t count) const {
    std::size_t got = 0;
    if (offset < fileSize_) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, fileSize_ - offset));
        if (HRESULT hr = preadAll(file_->fd, offset, buffer, want, got); hr != S_OK)
            return hr;
    }
    // Covers an offset past the end, a last sector cut short and a file that has shrunk since its
    // size was taken; none of them is an error.
    if (got < count)
        std::memset(static_cast<std::uint8_t*>(buffer) + got, 0, count - got);
    return S_OK;
}

HRESULT Image::readSectorBytes(std::uint32_t sector, std::uint32_t offset, void* buffer, std::size_t count) const {
    if (sector >= sectorCount_ || offset + count > sectorSize_)
        return STG_E_DOCFILECORRUPT;
    // Sector 0 starts after the header's sector, hence the + 1. The widening keeps offsets beyond
    // 4 GB from wrapping.
    return readFile((static_cast<std::uint64_t>(sector) + 1) * sectorSize_ + offset, buffer, count);
}

HRESULT Image::readMiniBytes(std::uint64_t miniOffset, void* buffer, std::size_t count) const {
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        // With 512-byte sectors, mini offset 1100 is byte 76 of the third sector in the list. A
        // request that crosses a sector end is split, as the next sector may lie anywhere in the
        // file.
        std::uint64_t index = miniOffset / sectorSize_;
        if (index >= miniStreamSectors_.size())
            return STG_E_DOCFILECORRUPT;
        auto within = static_cast<std::uint32_t>(miniOffset % sectorSize_);
        std::size_t n = std::min<std::size_t>(count, sectorSize_ - within);
        if (HRESULT hr = readSectorBytes(miniStreamSectors_[index], within, p, n); hr != S_OK)
            return hr;
        p += n;
        miniOffset += n;
        count -= n;
    }
    return S_OK;
}

} // namespace olestorage::detail
