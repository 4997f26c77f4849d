/*
 * Walks the FIB's variable arrays once, in file order, because each length word can only be found
 * after the array before it has been measured. Only counts and positions are kept. The accessors
 * check an index against its count, fetch the value from the stream and give 0 beyond the end.
 */
#include "engine/doc/FileInfoBlock.h"

#include "engine/doc/MainStream.h"
#include "engine/errors/Exception.h"
#include "engine/records/LittleEndian.h"
#include "engine/versioncheck/OldVersion.h"

FileInfoBlock::FileInfoBlock(MainStream& stream) : stream_(stream) {
    stream_.readExactAt(0, fibBase_.data(), kFibBaseSize);
    if (nFib() <= 104)
        throw OldVersionException(u"Word");
    csw_ = stream_.u16At(32);
    rgwPosition_ = 34;
    // With csw 14 the next length word lies at 34 + 28 = 62; with cslw 22 the pair count lies at
    // 64 + 88 = 152 and the pairs start at 154.
    cslw_ = stream_.u16At(rgwPosition_ + 2 * csw_);
    rglwPosition_ = rgwPosition_ + 2 * csw_ + 2;
    cbRgFcLcb_ = stream_.u16At(rglwPosition_ + 4 * cslw_);
    rgFcLcbPosition_ = rglwPosition_ + 4 * cslw_ + 2;
    // Once this passes, an index accepted by hasFcLcb lies inside the stream.
    if (std::uint64_t(rgFcLcbPosition_) + 8ull * cbRgFcLcb_ > stream_.inputSize())
        throw IOException(new DamagedFileDetail(u"File information block runs past WordDocument"));
    fcMin_ = le::u32(fibBase_.data() + 24);
    // Word leaves the text one sector further on when the first byte at fcMin is 0.
    if (fcMin_ < stream_.inputSize() && stream_.u8At(fcMin_) == 0)
        fcMin_ += 512;
}

std::uint16_t FileInfoBlock::nFib() const { return le::u16(fibBase_.data() + 2); }

std::uint16_t FileInfoBlock::flags() const { return le::u16(fibBase_.data() + 10); }

std::uint32_t FileInfoBlock::fcLcb(std::uint32_t index) const {
    return hasFcLcb(index) ? stream_.u32At(fcLcbPosition(index)) : 0;
}

std::uint32_t FileInfoBlock::rglw(std::uint32_t index) const {
    return index < cslw_ ? stream_.u32At(rglwPosition(index)) : 0;
}

std::uint16_t FileInfoBlock::rgw(std::uint32_t index) const {
    return index < csw_ ? stream_.u16At(rgwPosition_ + 2 * index) : 0;
}
