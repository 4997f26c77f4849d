// Sector chains of a compound file being read (FAT and mini FAT), and reading stream contents
// through them. A chain never runs longer than the file has sectors.
#include "platform/olestorage/CompoundFile_p.h"

#include <algorithm>

namespace olestorage::detail {

// Turns the start of a chain into a list of sector numbers, then serves stream reads from such a
// list without going back to the tables. chainToEnd follows the FAT when the length is not known
// beforehand, as for the mini FAT, so fat_ has to be filled first. chainOf collects just as many
// sectors as a size calls for. SourceContent::read maps a position to a list entry and fetches the
// bytes through the shared image.
HRESULT Image::chainToEnd(std::uint32_t start, std::vector<std::uint32_t>& out) const {
    out.clear();
    std::vector<bool> seen(sectorCount_, false);
    std::uint32_t s = start;
    while (s != ENDOFCHAIN) {
        if (s >= sectorCount_ || seen[s])
            return STG_E_DOCFILECORRUPT;
        seen[s] = true;
        out.push_back(s);
        // A sector in range that the FAT does not cover ends the chain here, whereas chainOf
        // reports damage if it still needs more.
        s = s < fat_.size() ? fat_[s] : ENDOFCHAIN;
    }
    return S_OK;
}

HRESULT Image::chainOf(std::uint32_t start, std::uint64_t needed, const std::vector<std::uint32_t>& table,
                       std::uint64_t limit, std::vector<std::uint32_t>& out) const {
    out.clear();
    // Checked before the reserve, so an absurd stream size cannot ask for a huge allocation.
    if (needed > limit)
        return STG_E_DOCFILECORRUPT;
    out.reserve(static_cast<std::size_t>(needed));
    if (marks_.size() < limit)
        marks_.resize(static_cast<std::size_t>(limit), 0);
    // A sector counts as visited when its mark equals the current number, so older marks go stale
    // by themselves. After a wrap they could match again, and 0 means untouched, so the table is
    // cleared and counting restarts at 1.
    if (++mark_ == 0) {
        std::fill(marks_.begin(), marks_.end(), 0);
        mark_ = 1;
    }
    std::uint32_t s = start;
    while (out.size() < needed) {
        if (s >= limit || marks_[s] == mark_)
            return STG_E_DOCFILECORRUPT;
        marks_[s] = mark_;
        out.push_back(s);
        // The link of the last needed sector is not looked at, so a chain longer than the size
        // calls for is accepted.
        if (out.size() < needed) {
            if (s >= table.size())
                return STG_E_DOCFILECORRUPT;
            s = table[s];
        }
    }
    return S_OK;
}

HRESULT Image::readMiniFat() {
    miniFat_.clear();
    if (firstMiniFatSector_ == ENDOFCHAIN || firstMiniFatSector_ == FREESECT)
        return S_OK;
    std::vector<std::uint32_t> sectors;
    if (HRESULT hr = chainToEnd(firstMiniFatSector_, sectors); hr != S_OK)
        return hr;
    std::uint32_t perSector = sectorSize_ / 4;
    std::vector<std::uint8_t> buf(sectorSize_);
    miniFat_.reserve(sectors.size() * perSector);
    for (std::uint32_t s : sectors) {
        if (HRESULT hr = readSectorBytes(s, 0, buf.data(), sectorSize_); hr != S_OK)
            return hr;
        for (std::uint32_t j = 0; j < perSector; ++j)
            miniFat_.push_back(le32(buf.data() + 4 * j));
    }
    return S_OK;
}

SourceContent::SourceContent(std::shared_ptr<const Image> image, std::vector<std::uint32_t> sectors, bool mini,
                             std::uint64_t size, HRESULT status)
    : image_(std::move(image)), sectors_(std::move(sectors)), mini_(mini), size_(size), status_(status) {}

HRESULT SourceContent::read(std::uint64_t position, void* buffer, std::size_t count, std::size_t& got) const {
    got = 0;
    if (status_ != S_OK)
        return status_;
    if (position >= size_)
        return S_OK;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - position));
    std::uint32_t unit = mini_ ? kMiniSectorSize : image_->sectorSize();
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (got < count) {
        std::uint64_t index = position / unit;
        auto within = static_cast<std::uint32_t>(position % unit);
        if (index >= sectors_.size())
            return STG_E_DOCFILECORRUPT;
        // With 512-byte sectors, position 1000 is byte 488 of entry 1, which leaves 24 bytes. If
        // the next sector follows on disk, a 100-byte read grows from 24 to 100 below.
        std::size_t n = std::min<std::size_t>(count - got, unit - within);
        HRESULT hr;
        if (mini_) {
            // Mini sector numbers count 64-byte units of the mini stream, which itself lies in
            // regular sectors, so readMiniBytes does a second mapping.
            hr = image_->readMiniBytes(static_cast<std::uint64_t>(sectors_[index]) * unit + within, p + got, n);
        } else {
            // Runs of consecutive sectors are read in one go.
            for (std::uint64_t i = index; got + n < count && i + 1 < sectors_.size() && sectors_[i + 1] == sectors_[i] + 1; ++i)
                n = std::min<std::size_t>(count - got, n + unit);
            hr = image_->readFile((static_cast<std::uint64_t>(sectors_[index]) + 1) * unit + within, p + got, n);
        }
        if (hr != S_OK)
            return hr;
        got += n;
        position += n;
    }
    return S_OK;
}

} // namespace olestorage::detail
